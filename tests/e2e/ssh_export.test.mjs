// Export in a window on another machine: the far machine's history, read through the link, is
// written here as CSV. The far machine is this one behind a private OpenSSH server
// (lib/sshd.mjs) whose sessions keep their history in a folder of the test's, recorded there
// beforehand by `quorvane --record`; the window's own history (a fixture machine) is another file.
import assert from 'node:assert/strict';
import { execFile, spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { promisify } from 'node:util';
import { appBinary, repoRoot, start } from '../../harness/app.mjs';
import { startSessionBus } from '../../harness/processes.mjs';
import { liveMachine } from '../../harness/live_machine.mjs';
import { SSHD, SshServer } from './lib/sshd.mjs';
import { until } from './lib/page.mjs';

const run = promisify(execFile);
const buildDir = join(dirname(appBinary), '../..');
const fixture = join(repoRoot, 'tests/fixtures/machine-full');

describe('Export in a window on another machine', { skip: !existsSync(SSHD) && `${SSHD} is not installed` }, () => {
  let scratch;
  let sshd;
  let bus;
  let recorded; // [first, last] time of the far machine's samples
  let farSeries;

  before(async () => {
    scratch = mkdtempSync(join(tmpdir(), 'quorvane-far-'));
    const state = join(scratch, 'state');
    // The far machine's processor counters must move: the share of a processor whose counters
    // stand still is not known, and a history without it has no CPU graph to draw.
    const machine = liveMachine(fixture);
    const env = { ...process.env, XDG_STATE_HOME: state, QUORVANE_SYSROOT: machine.root };
    for (const name of ['DISPLAY', 'WAYLAND_DISPLAY', 'DBUS_SESSION_BUS_ADDRESS', 'QUORVANE_AUTOMATION']) delete env[name];
    const readSpan = () =>
      JSON.parse(spawnSync(join(buildDir, 'quorvane-call'), ['get_history_span'], { env, encoding: 'utf8' }).stdout || '{}');
    // The far machine's first batch of samples, written while it records; the rest is saved at
    // the stop.
    const recorder = spawn(appBinary, ['--record'], { env, stdio: 'ignore' });
    const exited = new Promise((r) => recorder.on('exit', r));
    try {
      await until('the far recorder to write its first batch', () => readSpan().series?.includes('cpu'));
    } finally {
      recorder.kill('SIGTERM');
      await exited;
      machine.stop();
    }
    const span = readSpan();
    assert.ok(span.oldest && span.newest > span.oldest, JSON.stringify(span));
    recorded = [span.oldest, span.newest];
    farSeries = span.series;
    sshd = await SshServer.create({ path: `${buildDir}:/usr/bin:/bin`, env: { XDG_STATE_HOME: state } });
    await sshd.start();
    bus = await startSessionBus({ detached: true });
  });
  after(async () => {
    await sshd?.stop();
    sshd?.remove();
    if (bus && bus.process.exitCode === null) process.kill(-bus.process.pid, 'SIGTERM');
    if (scratch) rmSync(scratch, { recursive: true, force: true });
  });

  test('writes the far history here, under a name that names the host', async () => {
    const app = await start({
      sysroot: fixture,
      args: ['--ssh', sshd.target],
      env: { QUORVANE_SSH: sshd.client, LANG: 'C', DBUS_SESSION_BUS_ADDRESS: bus.address, GTK_USE_PORTAL: '0' },
    });
    try {
      await app.click(await app.findElement('nav [data-page="Performance"]'));
      await app.click(await app.findElement('[data-view="CPU"] [data-range="15m"]'));
      await app.waitFor(
        `const g = document.querySelector('[data-view="CPU"] [data-past-graph]'); return g && g.dataset.state === 'ready';`,
        { timeoutMs: 60000 },
      );
      const saved = join(app.scratch, 'far.csv');
      await app.click(await app.findElement('[data-view="CPU"] [data-export]'));
      const { stdout } = await run(
        '/usr/bin/python3',
        [join(repoRoot, 'tests/e2e/lib/atspi_save_as.py'), String(app.pid()), saved],
        { env: { ...process.env, DISPLAY: app.display, DBUS_SESSION_BUS_ADDRESS: bus.address }, timeout: 90000 },
      );
      const suggested = stdout.trim().split('\n')[1];
      assert.match(suggested, /^quorvane-history-127\.0\.0\.1-\d{4}-\d\d-\d\d\.csv$/);
      const status = await app.waitFor(
        'return document.querySelector("[data-view=CPU] [data-export-status]")?.textContent',
        { timeoutMs: 30000 },
      );
      assert.equal(status, `Saved to ${saved}`);
      const lines = readFileSync(saved, 'utf8').trim().split('\n');
      // The header of a local export of the far history: every series it recorded.
      assert.equal(lines[0], ['time', 'time_ms', 'period_ms', ...farSeries].join(','));
      // Its rows are the far machine's samples, all taken before this window opened (its own
      // history, of the fixture machine, is another file).
      const times = lines.slice(1).map((l) => Number(l.split(',')[1]));
      assert.ok(times.length >= 2, lines.join('\n'));
      assert.ok(times.every((t) => t >= recorded[0] - 2000 && t <= recorded[1]), `${times} not in ${recorded}`);
      assert.ok(lines.slice(1).every((l) => l.split(',')[2] === '2000'), lines.join('\n'));
    } finally {
      await app.close();
    }
  });
});
