// The command lines of the program and of quorvane-call: options answered without a display,
// usage errors, and one window per desktop session (a private D-Bus session bus under Xvfb).
import assert from 'node:assert/strict';
import { execFile, execFileSync, spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { describe, test } from 'node:test';
import { promisify } from 'node:util';
import { appBinary, isRunning, repoRoot, startXvfb } from '../../harness/app.mjs';
import { startSessionBus, stop } from '../../harness/processes.mjs';
import { endedWithin, until } from './lib/page.mjs';

const callTool = join(dirname(appBinary), '../../quorvane-call');
const projectVersion = readFileSync(join(repoRoot, 'CMakeLists.txt'), 'utf8').match(/^project\(quorvane VERSION (\S+)/m)[1];

// An environment without a display, a session bus or automation, and a scratch settings home.
function bareEnv(scratch, extra = {}) {
  const env = { ...process.env, XDG_CONFIG_HOME: join(scratch, 'config'), ...extra };
  for (const name of ['DISPLAY', 'WAYLAND_DISPLAY', 'DBUS_SESSION_BUS_ADDRESS', 'XDG_RUNTIME_DIR', 'QUORVANE_AUTOMATION']) {
    if (!(name in extra)) delete env[name];
  }
  return env;
}

async function withScratch(run) {
  const scratch = mkdtempSync(join(tmpdir(), 'quorvane-cli-'));
  try {
    return await run(scratch);
  } finally {
    rmSync(scratch, { recursive: true, force: true });
  }
}

describe('the program without a display', () => {
  const run = (args, scratch) => spawnSync(appBinary, args, { env: bareEnv(scratch), encoding: 'utf8', timeout: 20000 });

  test('--help lists the options and --version prints the build version, touching nothing', () =>
    withScratch((scratch) => {
      const help = run(['--help'], scratch);
      assert.equal(help.status, 0, help.stderr);
      assert.match(help.stdout, /^Usage:\n\s+quorvane \[OPTION/);
      assert.match(help.stdout, /^\s+--version\s+Print the version and exit$/m);
      assert.match(help.stdout, /QUORVANE_SYSROOT=DIR/);
      assert.equal(help.stderr, '');
      const version = run(['--version'], scratch);
      assert.deepEqual([version.status, version.stdout, version.stderr], [0, `quorvane ${projectVersion}\n`, '']);
      // Neither opened the settings: they answer before the program starts up.
      assert.equal(existsSync(join(scratch, 'config')), false);
    }));

  test('a command line it cannot read gives the usage on standard error and status 2', () =>
    withScratch((scratch) => {
      const cases = [
        [['--bogus'], 'Unknown option --bogus'],
        [['-x'], 'Unknown option -x'],
        [['stray'], 'Unexpected argument stray'],
        [['--version', 'stray'], 'Unexpected argument stray'],
        [['--', '--version'], 'Unexpected argument --version'],
      ];
      for (const [args, message] of cases) {
        const answer = run(args, scratch);
        assert.equal(answer.status, 2, args.join(' '));
        assert.equal(answer.stdout, '', args.join(' '));
        assert.ok(answer.stderr.startsWith(`${message}\n\nUsage:\n`), `${args.join(' ')}: ${answer.stderr}`);
        assert.match(answer.stderr, /--version\s+Print the version and exit/);
      }
    }));

  test('options that do not go together give the reason, the usage and status 2, and run nothing', () =>
    withScratch((scratch) => {
      const cases = [
        [['--record', '--ssh', 'box'], '--ssh shows another machine in the window'],
        [['--export', '--from', '1', '--to', '2', '--ssh', 'box'], '--ssh shows another machine in the window'],
        [['--metrics', '9464', '--ssh', 'box'], '--metrics serves this machine\'s figures'],
        [['--processes'], 'go with --export'],
      ];
      for (const [args, message] of cases) {
        const answer = run(args, scratch);
        assert.equal(answer.status, 2, args.join(' '));
        assert.equal(answer.stdout, '', args.join(' '));
        assert.ok(answer.stderr.startsWith(`quorvane: `) && answer.stderr.split('\n')[0].includes(message), `${args.join(' ')}: ${answer.stderr}`);
        assert.match(answer.stderr, /\n\nUsage:\n[^]*--version\s+Print the version and exit/, args.join(' '));
      }
      assert.equal(existsSync(join(scratch, 'config')), false);
    }));

  test('values it cannot read give the reason and status 2, without the usage, and write nothing', () =>
    withScratch((scratch) => {
      const cases = [
        [['--export', '--from', '1765807392000', '--to', '1765807393000'], 'looks like milliseconds since 1970; give seconds (1765807392)'],
        [['--export', '--from', '2026-02-31', '--to', '2026-03-05'], 'cannot read the time "2026-02-31"'],
        [['--ssh', 'root@host:22:33'], 'is not an IPv6 address'],
      ];
      for (const [args, message] of cases) {
        const answer = run(args, scratch);
        assert.equal(answer.status, 2, args.join(' '));
        assert.equal(answer.stdout, '', args.join(' '));
        assert.ok(answer.stderr.startsWith('quorvane: ') && answer.stderr.includes(message), `${args.join(' ')}: ${answer.stderr}`);
        assert.doesNotMatch(answer.stderr, /Usage:/, args.join(' '));
      }
    }));
});

describe('the modes without a window load neither GTK nor WebKit', () => {
  // The dynamic loader names every file it loads (LD_DEBUG=files), the libraries the program
  // needs and those it opens later alike.
  const toolkit = /file=(libgtk-3\.so|libwebkit2gtk-4\.1\.so)/;
  const traced = (args, env) =>
    spawnSync(appBinary, args, { env: { ...env, LD_DEBUG: 'files' }, encoding: 'utf8', timeout: 60000 });

  test('--version, --help, --export and --record run without them; the window loads them', () =>
    withScratch(async (scratch) => {
      const env = bareEnv(scratch, { XDG_STATE_HOME: join(scratch, 'state'), QUORVANE_SYSROOT: join(repoRoot, 'tests/fixtures/machine-full') });
      // What a recorder maps is read while it runs.
      const recorder = spawn(appBinary, ['--record'], { env, stdio: 'ignore' });
      const exited = new Promise((r) => recorder.on('exit', r));
      const span = () => JSON.parse(spawnSync(callTool, ['get_history_span'], { env, encoding: 'utf8' }).stdout || '{}');
      // Its first batch written, the exports below have samples to write.
      await until('the recorder to write its first batch', () => span().newest != null);
      const maps = readFileSync(`/proc/${recorder.pid}/maps`, 'utf8');
      assert.doesNotMatch(maps, /libgtk-3|libwebkit2gtk|libjavascriptcoregtk/);
      recorder.kill('SIGTERM');
      assert.equal(await endedWithin(exited), 0);

      const now = String(Math.ceil(Date.now() / 1000));
      const runs = [
        [['--version'], 0],
        [['--help'], 0],
        [['--export', '--from', '1', '--to', now, '--processes'], 0],
        [['--export', '--from', '1', '--to', now, '--format', 'json'], 0],
        [['--export', '--series', 'bogus', '--from', '1', '--to', now], 2],
      ];
      for (const [args, status] of runs) {
        const answer = traced(args, env);
        assert.equal(answer.status, status, `${args.join(' ')}: ${answer.stderr.split('\n').filter((l) => !/^\s*\d+:/.test(l)).join('\n')}`);
        assert.doesNotMatch(answer.stderr, toolkit, args.join(' '));
      }
      // The window, here without a display, loads its module and the toolkit before it finds so.
      const window = traced([], env);
      assert.equal(window.status, 1);
      assert.match(window.stderr, /quorvane: failed to initialise GTK: no display/);
      assert.match(window.stderr, /file=libgtk-3\.so/);
      assert.match(window.stderr, /file=libwebkit2gtk-4\.1\.so/);
    }));
});

// xwininfo lists the root's children top to bottom; each top-level window of the program reads
// `0x... "quorvane": ("quorvane" "Quorvane")  800x600+...`.
function topLevels(display) {
  const tree = execFileSync('xwininfo', ['-root', '-children', '-display', display]).toString();
  return [...tree.matchAll(/^\s+(0x[0-9a-f]+) "([^"]*)": \(("[^"]*" "[^"]*")?\)\s+(\d+x\d+)/gm)].map(
    ([, id, name, wmClass, size]) => ({ id, name, wmClass, size }),
  );
}
const isQuorvane = (w) => w.name === 'quorvane' && w.wmClass === '"quorvane" "Quorvane"';
// The top-most of the program's windows and the cover (other windows are never mapped).
const topmost = (display) => topLevels(display).find((w) => isQuorvane(w) || w.name === 'xmessage');

describe('one window per desktop session', () => {
  // Under automation or without a session bus every launch is on its own; a private bus stands
  // in for the desktop session's.
  const cases = [
    { name: 'a second launch presents the window already open', bus: true, automation: false, windows: 1 },
    { name: 'under automation every launch opens its own window', bus: true, automation: true, windows: 2 },
    { name: 'without a session bus every launch opens its own window', bus: false, automation: false, windows: 2 },
  ];
  for (const { name, bus: withBus, automation, windows } of cases) {
    test(name, async () => {
      const scratch = mkdtempSync(join(tmpdir(), 'quorvane-cli-'));
      const xvfb = await startXvfb();
      const bus = withBus ? await startSessionBus() : null;
      const launched = [];
      try {
        const env = bareEnv(scratch, {
          DISPLAY: xvfb.display,
          ...(bus ? { DBUS_SESSION_BUS_ADDRESS: bus.address } : {}),
          ...(automation ? { QUORVANE_AUTOMATION: '1' } : {}),
        });
        const launch = () => {
          const child = spawn(appBinary, [], { env, stdio: ['ignore', 'ignore', 'pipe'] });
          child.stderrText = '';
          child.stderr.on('data', (c) => (child.stderrText += c));
          child.ended = new Promise((r) => child.once('exit', (code) => r(code)));
          launched.push(child);
          return child;
        };
        const first = launch();
        await until('the first window', () => {
          assert.ok(isRunning(first.pid), `the first launch ended: ${first.stderrText}`);
          return topLevels(xvfb.display).some(isQuorvane);
        });
        // Another window covers the first (a new window maps on top: there is no window
        // manager); the second launch must bring a window of the program up again.
        launched.push(spawn('xmessage', ['-display', xvfb.display, '-geometry', '1000x700+0+0', 'cover'], { stdio: 'ignore' }));
        await until('the cover on top', () => topmost(xvfb.display)?.name === 'xmessage');
        const second = launch();
        await until('a window of the program on top', () => isQuorvane(topmost(xvfb.display)));
        if (windows === 1) {
          const ended = await endedWithin(second.ended, 30000);
          assert.equal(ended, 0, second.stderrText);
        } else {
          await until(`${windows} windows`, () => topLevels(xvfb.display).filter(isQuorvane).length === windows);
        }
        assert.equal(topLevels(xvfb.display).filter(isQuorvane).length, windows);
        assert.ok(isRunning(first.pid), first.stderrText);
      } finally {
        // Xvfb ended by SIGTERM removes its lock file and socket, which a later Xvfb would
        // otherwise have to find stale.
        await Promise.all([...launched, bus?.process].map(stop));
        await stop(xvfb.process);
        rmSync(scratch, { recursive: true, force: true });
      }
    });
  }
});

describe('quorvane-call', () => {
  const call = (args, env = {}) =>
    spawnSync(callTool, args, { encoding: 'utf8', timeout: 20000, env: { ...process.env, ...env } });

  test('--list names every command of the table, and each one is found', async () => {
    const list = call(['--list']);
    assert.equal(list.status, 0, list.stderr);
    const names = list.stdout.trimEnd().split('\n');
    assert.ok(names.includes('get_configs') && names.includes('get_processes'), list.stdout);
    assert.equal(new Set(names).size, names.length, 'no name twice');
    // Every listed name reaches a handler: none answers "not found". Settings go to a scratch
    // home, kernel files come from a fixture machine.
    await withScratch(async (scratch) => {
      const env = { ...process.env, XDG_CONFIG_HOME: scratch, QUORVANE_SYSROOT: join(repoRoot, 'tests/fixtures/machine-full') };
      const answers = await Promise.all(
        names.map((name) => promisify(execFile)(callTool, [name], { env }).then((r) => r.stdout, (e) => e.stdout)),
      );
      names.forEach((name, i) => assert.doesNotMatch(answers[i], /not found/, name));
    });
  });

  test('--help and --version answer; other options and extra words are usage errors', () => {
    const help = call(['--help']);
    assert.equal(help.status, 0);
    assert.match(help.stdout, /^usage: quorvane-call NAME \[ARGS-JSON\]\n/);
    assert.match(help.stdout, /--list/);
    assert.deepEqual([call(['--version']).stdout, call(['--version']).status], [`quorvane-call ${projectVersion}\n`, 0]);
    for (const args of [['--bogus'], ['--list', 'extra'], ['-'], []]) {
      const answer = call(args);
      assert.equal(answer.status, 2, args.join(' '));
      assert.equal(answer.stdout, '', args.join(' '));
      assert.match(answer.stderr, /usage: quorvane-call NAME \[ARGS-JSON\]/, args.join(' '));
    }
    // The usual way of calling a command is unchanged.
    const configs = call(['get_configs'], { XDG_CONFIG_HOME: '/nonexistent/quorvane-e2e' });
    assert.deepEqual([configs.status, configs.stdout], [1, '"No such file or directory"\n']);
  });
});
