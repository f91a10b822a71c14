// How long a Prometheus scrape of `quorvane --record --metrics` takes while other clients hold
// on to the endpoint: none, 4 and 250 idle connections, then 250 with a request sent a byte every
// 100 ms beside them. Each scrape is a connection of its own; one not answered 200 within 30 s is
// marked with a "!". Prints figures; never fails on them.
//   node bench/metrics_load.mjs               (QV_APP_BINARY=other/quorvane for another build)
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { appBinary } from '../harness/app.mjs';
import { idleConnections, scrape, slowWriter } from '../harness/metrics_clients.mjs';
import { freePort, stop } from '../harness/processes.mjs';
import { pause, until } from '../harness/wait.mjs';

const LIMIT_MS = 30000;
const SCRAPES = 5;

const scratch = mkdtempSync(join(tmpdir(), 'quorvane-metrics-load-'));
const port = await freePort();
const env = { ...process.env, XDG_STATE_HOME: join(scratch, 'state'), XDG_CONFIG_HOME: join(scratch, 'config') };
delete env.DISPLAY;
delete env.WAYLAND_DISPLAY;
const recorder = spawn(appBinary, ['--record', '--metrics', `127.0.0.1:${port}`], { env, stdio: 'ignore' });
try {
  const answered = () => scrape(port).then((r) => r.status === 200, () => false);
  await until('the first sample', answered, { timeoutMs: 30000 });
  console.log(`${appBinary}: scrape times in ms (${SCRAPES} scrapes, 200 ms apart)`);
  for (const [idle, slow] of [[0, false], [4, false], [250, false], [250, true]]) {
    const sockets = await idleConnections(port, idle);
    const writer = slow ? slowWriter(port) : undefined;
    const times = [];
    for (let i = 0; i < SCRAPES; ++i) {
      const begin = performance.now();
      const r = await scrape(port, { timeoutMs: LIMIT_MS }).catch(() => ({ status: 0, ms: performance.now() - begin }));
      times.push(`${Math.round(r.ms)}${r.status === 200 ? '' : '!'}`);
      await pause(200);
    }
    writer?.stop();
    for (const s of sockets) s.destroy();
    console.log(`  ${String(idle).padStart(3)} idle${slow ? ' + slow writer' : '              '}: ${times.join(' ')}`);
    // The connections just closed leave the endpoint before the next round.
    await pause(1000);
  }
} finally {
  await stop(recorder, 5000);
  rmSync(scratch, { recursive: true, force: true });
}
