// The recorded history without a window: `quorvane --record` on the fixture machine made to run
// (harness/live_machine.mjs), its single-writer lock, a clean stop on SIGTERM, a SIGKILL in the
// middle, and `quorvane --export` of what it recorded. No display, no session bus.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { appBinary, repoRoot } from '../../harness/app.mjs';
import { liveMachine } from '../../harness/live_machine.mjs';
import { pause, until } from './lib/page.mjs';

const callTool = join(dirname(appBinary), '../../quorvane-call');

describe('quorvane --record and --export on a running fixture machine', () => {
  let machine;
  let scratch;
  let env;
  before(() => {
    machine = liveMachine(join(repoRoot, 'tests/fixtures/machine-full'));
    scratch = mkdtempSync(join(tmpdir(), 'quorvane-history-'));
    env = { ...process.env, QUORVANE_SYSROOT: machine.root, XDG_STATE_HOME: join(scratch, 'state'), XDG_CONFIG_HOME: join(scratch, 'config') };
    for (const name of ['DISPLAY', 'WAYLAND_DISPLAY', 'DBUS_SESSION_BUS_ADDRESS', 'QUORVANE_AUTOMATION']) delete env[name];
  });
  after(() => {
    machine?.stop();
    rmSync(scratch, { recursive: true, force: true });
  });

  const call = (name, args) => {
    const r = spawnSync(callTool, args ? [name, JSON.stringify(args)] : [name], { env, encoding: 'utf8', timeout: 20000 });
    return { ok: r.status === 0, value: JSON.parse(r.stdout) };
  };
  const span = () => call('get_history_span').value;
  const record = () => {
    const child = spawn(appBinary, ['--record'], { env, stdio: ['ignore', 'ignore', 'pipe'] });
    child.stderrText = '';
    child.stderr.on('data', (c) => (child.stderrText += c));
    child.exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
    return child;
  };

  test('records the fixture figures, refuses a second writer, and writes everything on SIGTERM', async () => {
    assert.equal(span().recorder, 'none');
    const recorder = record();
    await until('the recorder to hold the lock', () => span().recorder === 'service');
    const second = spawnSync(appBinary, ['--record'], { env, encoding: 'utf8', timeout: 20000 });
    assert.equal(second.status, 1);
    assert.match(second.stderr, /another recorder \(service\) already records the history/);
    // A genuine pause: time itself must pass on the recorder's own clock, three 2 s periods, fewer
    // than a batch of 10 samples, so nothing is written before the stop and everything by it.
    await pause(7000);
    assert.equal(span().newest, null);
    const stoppedAt = Date.now();
    recorder.kill('SIGTERM');
    assert.deepEqual(await recorder.exited, { code: 0, signal: null }, recorder.stderrText);
    const s = span();
    assert.equal(s.recorder, 'none');
    assert.equal(s.problem, null);
    assert.ok(s.newest > s.oldest, JSON.stringify(s));
    assert.ok(s.newest > stoppedAt - 2 * 2000, 'the last sample before the stop was written');
    assert.ok(s.series.includes('disk/nvme0n1/read') && s.series.includes('net/wlp2s0/down'), s.series.join());

    // meminfo stays as the fixture has it: MemTotal 16248532 kB, MemAvailable 9412860 kB.
    const { value: series } = call('get_history', { series: ['memory/used', 'cpu'], from: s.oldest, to: s.newest + 1, points: 10 });
    const used = series[0].points.filter((p) => p.avg !== null);
    assert.ok(used.length > 0);
    for (const p of used) assert.equal(p.max, (16248532 - 9412860) * 1024);
    assert.ok(series[1].points.some((p) => p.max > 0), 'the running machine is busy');
    // The busiest process is one of those the running machine makes work.
    const { value: at } = call('get_processes_at', { time: s.newest });
    assert.equal(at.time, s.newest);
    // (harness/live_machine.mjs makes 2044, 2101, 1388 and 2977 work; the others stay idle.)
    assert.ok(['firefox-esr', 'Web Content', 'gnome-shell', 'make'].includes(at.processes[0].name), JSON.stringify(at.processes[0]));
    assert.ok(at.processes[0].cpu > 0);
    assert.equal(at.processes[0].rank, 1);
  });

  test('a recorder killed with SIGKILL leaves a history that opens, and the lock free', async () => {
    const before = span().newest;
    const recorder = record();
    await until('a batch written after the kill-free run', () => span().newest > before);
    recorder.kill('SIGKILL');
    await recorder.exited;
    const s = span();
    assert.equal(s.problem, null);
    assert.ok(s.newest > before);
    const again = record();
    await until('a new recorder to take the lock at once', () => span().recorder === 'service');
    again.kill('SIGTERM');
    assert.equal((await again.exited).code, 0);
  });

  test('--export writes CSV and JSON of the recorded range', () => {
    const s = span();
    const run = (args) => spawnSync(appBinary, ['--export', ...args], { env, encoding: 'utf8', timeout: 20000 });
    const from = String(Math.floor(s.oldest / 1000));
    const to = String(Math.ceil(s.newest / 1000));
    const csv = run(['--from', from, '--to', to, '--series', 'cpu,memory/used', '--processes']);
    assert.equal(csv.status, 0, csv.stderr);
    const [machineTable, processTable] = csv.stdout.split('\n\n');
    const lines = machineTable.trim().split('\n');
    assert.equal(lines[0], 'time,time_ms,period_ms,cpu,memory/used');
    assert.ok(lines.length > 2);
    // (The processor figure is empty for a period in which the machine's counters did not move:
    // the copy advances only while this test's process is not blocked in a spawnSync.)
    assert.match(lines[1], /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d,\d+,2000,[\d.]*,6999728128$/);
    assert.match(processTable, /^time,time_ms,rank,pid,name,user,command,cpu,memory,read,write,gpu\n/);
    assert.match(processTable, /,firefox-esr,/);

    const json = run(['--from', new Date(s.oldest).toISOString().replace(/\.\d+Z$/, 'Z'), '--to', to, '--format', 'json']);
    assert.equal(json.status, 0, json.stderr);
    const doc = JSON.parse(json.stdout);
    assert.ok(doc.series.some((x) => x.name === 'cpu' && x.unit === 'percent'));
    assert.equal(doc.rows.length, lines.length - 1);
    assert.equal(doc.rows[0].values['memory/used'], 6999728128);

    const bad = [
      [['--from', 'yesterday', '--to', to], /cannot read the time "yesterday"/, 2],
      [['--from', from, '--to', to, '--format', 'xml'], /unknown format "xml"/, 2],
      [['--from', from], /--export needs --from TIME and --to TIME/, 2],
      [['--from', from, '--to', to, '--series', 'nope'], /^quorvane: unknown series `nope`\n$/, 2],
    ];
    for (const [args, message, status] of bad) {
      const r = run(args);
      assert.equal(r.status, status, `${args.join(' ')}: ${r.stderr}`);
      assert.match(r.stderr, message);
    }
    const alone = spawnSync(appBinary, ['--from', from], { env, encoding: 'utf8', timeout: 20000 });
    assert.equal(alone.status, 2);
    assert.match(alone.stderr, /go with --export/);
  });
});
