// `quorvane --record --metrics` when it is not alone:
// - clients hold on to the endpoint (250 idle connections and a request sent a byte at a time)
//   while the process may open 200 descriptors: every scrape beside them is answered within a
//   second, and every sample served is recorded with all its figures (a recorder short of
//   descriptors could not open the kernel files it samples);
// - another recorder writes the history: it serves samples of its own meanwhile, and records once
//   the other has stopped; a window with --metrics does the same.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { appBinary, repoRoot, start as startWindow } from '../../harness/app.mjs';
import { liveMachine } from '../../harness/live_machine.mjs';
import { idleConnections, sampleTime, scrape, slowWriter } from '../../harness/metrics_clients.mjs';
import { freePort, stop } from '../../harness/processes.mjs';
import { until } from './lib/page.mjs';

const callTool = join(dirname(appBinary), '../../quorvane-call');

describe('quorvane --record --metrics beside other clients and another recorder', () => {
  let machine;
  let scratch;
  let env;
  const children = [];
  before(() => {
    machine = liveMachine(join(repoRoot, 'tests/fixtures/machine-full'));
    scratch = mkdtempSync(join(tmpdir(), 'quorvane-metrics-record-'));
    env = { ...process.env, QUORVANE_SYSROOT: machine.root, XDG_STATE_HOME: join(scratch, 'state'), XDG_CONFIG_HOME: join(scratch, 'config') };
    for (const name of ['DISPLAY', 'WAYLAND_DISPLAY', 'DBUS_SESSION_BUS_ADDRESS', 'QUORVANE_AUTOMATION']) delete env[name];
  });
  after(async () => {
    for (const child of children) await stop(child, 5000);
    machine?.stop();
    rmSync(scratch, { recursive: true, force: true });
  });

  const span = () => JSON.parse(spawnSync(callTool, ['get_history_span'], { env, encoding: 'utf8', timeout: 20000 }).stdout);
  // The program with `args`, under `prlimit --nofile=SOFT:HARD` when given.
  const start = (args, nofile) => {
    const command = nofile ? ['prlimit', [`--nofile=${nofile}`, '--', appBinary, ...args]] : [appBinary, args];
    const child = spawn(...command, { env, stdio: ['ignore', 'ignore', 'pipe'] });
    children.push(child);
    child.stderrText = '';
    child.stderr.on('data', (c) => (child.stderrText += c));
    child.exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
    return child;
  };
  // The time of the sample served now, or undefined before the first (or before it listens).
  const served = (port) => scrape(port).then((r) => (r.status === 200 ? sampleTime(r.body) : undefined), () => undefined);
  // The recorder with the endpoint, once it serves a sample.
  const record = async (nofile) => {
    const port = await freePort();
    const child = start(['--record', '--metrics', `127.0.0.1:${port}`], nofile);
    await until(() => `the endpoint's first sample\n${child.stderrText}`, () => served(port), { timeoutMs: 30000 });
    return { child, port };
  };

  test('answers every scrape within a second and records every sample it served', async () => {
    const { child, port } = await record('200:200');
    const idle = await idleConnections(port, 250);
    const slow = slowWriter(port);
    // Scrapes until six samples have been served, each on a connection of its own.
    const instants = new Set();
    const times = [];
    try {
      await until('six samples served beside the load', async () => {
        const r = await scrape(port);
        times.push(Math.round(r.ms));
        assert.equal(r.status, 200, r.body);
        instants.add(sampleTime(r.body));
        return instants.size >= 6;
      }, { timeoutMs: 60000, intervalMs: 100 });
    } finally {
      slow.stop();
      for (const socket of idle) socket.destroy();
    }
    const closings = slow.closings();
    assert.ok(Math.max(...times) < 1000, `scrape times (ms): ${times.join(' ')}`);
    // A request that has not arrived within a second loses its connection.
    assert.ok(closings >= 1, 'the slow request was never closed');

    child.kill('SIGTERM');
    assert.deepEqual(await child.exited, { code: 0, signal: null }, child.stderrText);
    assert.equal(child.stderrText, '');
    const sampled = [...instants].sort((a, b) => a - b);
    const exported = spawnSync(
      appBinary,
      ['--export', '--from', String(Math.floor(sampled[0]) - 1), '--to', String(Math.ceil(sampled.at(-1)) + 1), '--format', 'json'],
      { env, encoding: 'utf8', timeout: 20000 },
    );
    assert.equal(exported.status, 0, exported.stderr);
    const rows = new Map(JSON.parse(exported.stdout).rows.map((row) => [row.time / 1000, row.values]));
    for (const time of sampled) {
      const values = rows.get(time);
      assert.ok(values, `the sample of ${time} served but not recorded`);
      for (const series of ['memory/used', 'disk/nvme0n1/read', 'net/wlp2s0/down']) {
        assert.equal(typeof values[series], 'number', `${series} at ${time}: ${JSON.stringify(values)}`);
      }
    }
  });

  test('raises the soft limit of descriptors to the hard limit', async () => {
    const { child } = await record('200:4096');
    const limits = readFileSync(`/proc/${child.pid}/limits`, 'utf8');
    assert.match(limits, /^Max open files\s+4096\s+4096\s+files\s*$/m);
    child.kill('SIGTERM');
    assert.equal((await child.exited).code, 0, child.stderrText);
  });

  test('serves while the other writes, then takes over the history', async () => {
    const writer = start(['--record']);
    await until('the first recorder to hold the lock', () => span().recorder === 'service');
    const { child: serving, port } = await record();
    const first = await served(port);
    // It samples on its own: the instants it serves move on.
    await until('a later sample served', async () => (await served(port)) > first);
    assert.equal(serving.exitCode, null, serving.stderrText);
    assert.equal(
      serving.stderrText,
      'quorvane: another recorder (service) already records the history; the metrics are served meanwhile, and recording starts when it can\n',
    );

    writer.kill('SIGTERM');
    assert.deepEqual(await writer.exited, { code: 0, signal: null }, writer.stderrText);
    const stoppedAt = Date.now() / 1000;
    // A sample taken a whole period after the stop is one the endpoint's own recorder records.
    const taken = await until('a sample after the first recorder stopped', async () => {
      const time = await served(port);
      return time > stoppedAt + 2 ? time : undefined;
    });
    serving.kill('SIGTERM');
    assert.deepEqual(await serving.exited, { code: 0, signal: null }, serving.stderrText);
    assert.ok(span().newest >= taken * 1000, JSON.stringify({ span: span(), taken }));
  });

  test('a window with --metrics serves too while the service writes', async () => {
    const service = start(['--record']);
    await until('the service to hold the lock', () => span().recorder === 'service');
    const port = await freePort();
    const app = await startWindow({ args: ['--metrics', `127.0.0.1:${port}`], env: { QUORVANE_SYSROOT: env.QUORVANE_SYSROOT, XDG_STATE_HOME: env.XDG_STATE_HOME } });
    try {
      const first = await until(() => `the window's first sample\n${app.output()}`, () => served(port), { timeoutMs: 30000 });
      await until('a later sample served', async () => (await served(port)) > first);
      assert.equal(span().recorder, 'service');
    } finally {
      await app.close();
      service.kill('SIGTERM');
      await service.exited;
    }
  });
});
