// The recorded history under faults, end to end: `quorvane --record` on a copy of a fixture
// machine whose files vanish for a moment, read back through quorvane-call and --export. No
// display, no session bus.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { cpSync, mkdtempSync, renameSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { appBinary, repoRoot } from '../../harness/app.mjs';
import { freePort } from '../../harness/processes.mjs';
import { pause, until } from './lib/page.mjs';

const callTool = join(dirname(appBinary), '../../quorvane-call');

describe('quorvane --record under faults', () => {
  let scratch;
  let root;
  let env;
  before(() => {
    scratch = mkdtempSync(join(tmpdir(), 'quorvane-history-faults-'));
    root = join(scratch, 'root');
    cpSync(join(repoRoot, 'tests/fixtures/machine-full'), root, { recursive: true, verbatimSymlinks: true });
    env = { ...process.env, QUORVANE_SYSROOT: root, XDG_STATE_HOME: join(scratch, 'state'), XDG_CONFIG_HOME: join(scratch, 'config') };
    for (const name of ['DISPLAY', 'WAYLAND_DISPLAY', 'DBUS_SESSION_BUS_ADDRESS', 'QUORVANE_AUTOMATION']) delete env[name];
  });
  // A recorder left running by a failed test would keep the test process alive.
  const recorders = [];
  after(() => {
    for (const child of recorders) if (child.exitCode === null && child.signalCode === null) child.kill('SIGKILL');
    rmSync(scratch, { recursive: true, force: true });
  });

  const span = () => JSON.parse(spawnSync(callTool, ['get_history_span'], { env, encoding: 'utf8', timeout: 20000 }).stdout);
  const record = (args = []) => {
    const child = spawn(appBinary, ['--record', ...args], { env, stdio: ['ignore', 'ignore', 'pipe'] });
    child.stderrText = '';
    child.stderr.on('data', (c) => (child.stderrText += c));
    child.exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
    recorders.push(child);
    return child;
  };

  test('an export before the first batch says that nothing is recorded yet, and since when', async () => {
    const recorder = record();
    await until('the recorder to hold the lock', () => span().recorder === 'service');
    const now = Math.ceil(Date.now() / 1000);
    const range = ['--from', String(now - 3600), '--to', String(now + 3600)];
    for (const args of [['--series', 'cpu'], [], ['--processes', '--format', 'json']]) {
      const r = spawnSync(appBinary, ['--export', ...range, ...args], { env, encoding: 'utf8', timeout: 20000 });
      assert.equal(r.stdout, '', args.join(' '));
      assert.match(r.stderr, /^quorvane: nothing has been recorded yet: recording started at \d{4}-\d\d-\d\d \d\d:\d\d:\d\d /, args.join(' '));
      assert.equal(r.status, 1, args.join(' '));
    }
    assert.equal(span().newest, null, 'still before the first batch');
    recorder.kill('SIGTERM');
    assert.equal((await recorder.exited).code, 0, recorder.stderrText);
  });

  test('the machine root gone for 2.5 s costs those instants only', async () => {
    // The endpoint answers once the recorder has taken a sample: it is past its priming period.
    const port = await freePort();
    const recorder = record(['--metrics', `127.0.0.1:${port}`]);
    const scrape = () => fetch(`http://127.0.0.1:${port}/metrics`).then((r) => r.status, () => 0);
    await until('the first sample', async () => (await scrape()) === 200);
    const away = join(scratch, 'away');
    renameSync(root, away);
    await pause(2500); // the fault itself: longer than one 2 s period
    renameSync(away, root);
    const back = Date.now();
    // The batch holding the empty instant is written, and what follows it too.
    await until(() => `a sample after the root came back (${recorder.stderrText})`, () => span().newest > back);
    recorder.kill('SIGTERM');
    assert.deepEqual(await recorder.exited, { code: 0, signal: null }, recorder.stderrText);
    assert.equal(recorder.stderrText, '');
    const s = span();
    assert.equal(s.problem, null);
    assert.ok(s.oldest < back - 2500, `the samples before the fault are kept: ${JSON.stringify(s)}`);
  });
});
