// The window on another machine: `quorvane --ssh user@127.0.0.1:PORT` against a private OpenSSH
// server started by the test (lib/sshd.mjs). The window's own kernel files are a fixture machine,
// so a live process of this machine in its table can only have come over the connection.
// The server goes down (the window says so and keeps its figures, greyed) and comes back (the
// window reconnects); a host without quorvane-call and a closed port are reported in the window,
// and so is a login that never greets, whose ssh ends with the window.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { appBinary, descendants, isRunning, repoRoot, start } from '../../harness/app.mjs';
import { SSHD, SshServer } from './lib/sshd.mjs';
import { screenshots, search, until } from './lib/page.mjs';

const buildDir = join(dirname(appBinary), '../..'); // where quorvane-call is built
const fixture = join(repoRoot, 'tests/fixtures/machine-full');

// The get_connection answer, asked the way the page asks (for executeAsync).
const CONNECTION = `const done = arguments[arguments.length - 1];
  const id = 4000000000 + Math.floor(Math.random() * 100000) * 2;
  window['_' + id] = (v) => { delete window['_' + id]; done(v); };
  window.__quorvane_post({ cmd: 'get_connection', callback: id, error: id + 1 });`;
const BANNER = `const b = document.querySelector('[data-connection]');
  return b && { state: b.dataset.connection, problem: b.dataset.problem, text: b.textContent };`;
const STALE = `return document.querySelector('main')?.dataset.stale === 'true';`;

// The rows of the processes page whose name cell is `name`.
const rowsNamed = (name) =>
  `return [...document.querySelectorAll('tbody tr.row')].filter((tr) =>
    [...tr.cells].some((td) => td.textContent === ${JSON.stringify(name)})).length;`;

describe('the window on another machine over ssh', { skip: !existsSync(SSHD) && `${SSHD} is not installed` }, () => {
  let sshd;
  let markerDir;
  let marker;
  let markerName;

  before(async () => {
    mkdirSync(screenshots, { recursive: true });
    sshd = await SshServer.create({ path: `${buildDir}:/usr/bin:/bin` });
    await sshd.start();
    markerDir = mkdtempSync(join(tmpdir(), 'quorvane-mark-'));
    markerName = `qvmark-${randomBytes(3).toString('hex')}`;
    copyFileSync('/bin/sleep', join(markerDir, markerName));
    marker = spawn(join(markerDir, markerName), ['600'], { stdio: 'ignore' });
  });

  after(async () => {
    marker?.kill('SIGKILL');
    await sshd?.stop();
    sshd?.remove();
    if (markerDir) rmSync(markerDir, { recursive: true, force: true });
  });

  test('shows the host, says when the connection is lost, and comes back', async () => {
    const app = await start({
      sysroot: fixture,
      args: ['--ssh', sshd.target],
      env: { QUORVANE_SSH: sshd.client, LANG: 'C' },
    });
    try {
      // The window's title names the host: "quorvane — user@127.0.0.1:port" (xwininfo may
      // write the dash as octal escapes).
      const windows = execFileSync('xwininfo', ['-root', '-tree', '-display', app.display]).toString();
      assert.match(windows, new RegExp(`"quorvane \\S+ ${sshd.target.replaceAll('.', '\\.')}": \\("quorvane"`));
      // Connected: the marker, a live process of this machine and not of the fixture, is listed.
      await search(app, markerName);
      await app.waitFor(rowsNamed(markerName), { timeoutMs: 30000 });
      const connected = await app.executeAsync(CONNECTION);
      assert.equal(connected.state, 'connected', JSON.stringify(connected));
      assert.equal(connected.host, sshd.target);
      // The rows may come before the page's next look at the connection takes the
      // "Connecting…" banner away.
      await app.waitFor(`return (() => { ${BANNER} })() === null`, { timeoutMs: 10000 });
      assert.equal(await app.execute(STALE), false);

      await sshd.stop();
      const lost = await app.waitFor(
        `const b = document.querySelector('[data-connection="lost"]'); return b && b.textContent;`,
        { timeoutMs: 20000 },
      );
      assert.match(lost, new RegExp(`${sshd.target}.*The connection was lost`));
      // The last figures stay on screen, greyed.
      assert.equal(await app.execute(STALE), true);
      assert.equal(await app.execute(rowsNamed(markerName)), 1);
      await app.screenshot(join(screenshots, 'ssh-lost.png'));

      await sshd.start();
      // Tries come 1, 2, 4, 8 s apart: the next one after the restart finds the server again.
      await app.waitFor(`return document.querySelector('[data-connection]') === null;`, {
        timeoutMs: 40000,
      });
      assert.equal((await app.executeAsync(CONNECTION)).state, 'connected');
      assert.equal(await app.execute(STALE), false);
      await app.waitFor(rowsNamed(markerName), { timeoutMs: 10000 });
    } finally {
      await app.close();
    }
  });

  test('a host without quorvane-call, a closed port and a changed host key are reported in the window', async () => {
    // The same kind of server, whose sessions' PATH lacks the build.
    const bare = await SshServer.create({ path: '/usr/bin:/bin' });
    await bare.start();
    const closed = await SshServer.create({ path: '/usr/bin:/bin' }); // never started
    // A server whose key is not the one its client knows for it.
    const changed = await SshServer.create({ path: `${buildDir}:/usr/bin:/bin` });
    await changed.start();
    const otherKey = join(changed.dir, 'other_key');
    execFileSync('ssh-keygen', ['-q', '-t', 'ed25519', '-N', '', '-f', otherKey]);
    writeFileSync(join(changed.dir, 'known_hosts'), `[127.0.0.1]:${changed.port} ${readFileSync(`${otherKey}.pub`, 'utf8')}`);
    try {
      const cases = [
        [bare, 'missing', /quorvane-call is not installed on the host\..*Install it there with: sudo apt install/],
        [closed, 'unreachable', /The host cannot be reached\..*Connection refused/],
        // Told as a change, in ssh's words, with the advice to find out why: not as a key never seen.
        [
          changed,
          'host_key_changed',
          /key has changed since it was last trusted\..*Find out why.*REMOTE HOST IDENTIFICATION HAS CHANGED!.*Offending ED25519 key in \S+known_hosts:1/,
        ],
      ];
      for (const [server, problem, text] of cases) {
        const app = await start({ sysroot: fixture, args: ['--ssh', server.target], env: { QUORVANE_SSH: server.client, LANG: 'C' } });
        try {
          const banner = await app.waitFor(
            `const b = document.querySelector('[data-connection="failed"]'); return b && { problem: b.dataset.problem, text: b.textContent };`,
            { timeoutMs: 20000 },
          );
          assert.equal(banner.problem, problem);
          assert.match(banner.text, text);
          await app.screenshot(join(screenshots, `ssh-${problem}.png`));
        } finally {
          await app.close();
        }
      }
    } finally {
      await bare.stop();
      await changed.stop();
      bare.remove();
      closed.remove();
      changed.remove();
    }
  });

  test('a login that never greets is reported at the time limit, and its ssh ends with the window', async () => {
    // A host whose quorvane-call never answers, as a login stuck before the command would.
    const dir = mkdtempSync(join(tmpdir(), 'quorvane-mute-'));
    writeFileSync(join(dir, 'quorvane-call'), '#!/bin/sh\nexec /bin/sleep 600\n', { mode: 0o755 });
    const mute = await SshServer.create({ path: `${dir}:/usr/bin:/bin` });
    await mute.start();
    const sshOf = (app) => descendants(app.pid()).filter((pid) => {
      try {
        return readFileSync(`/proc/${pid}/comm`, 'utf8').trim() === 'ssh';
      } catch {
        return false;
      }
    });
    try {
      const shortened = await start({
        sysroot: fixture,
        args: ['--ssh', mute.target],
        env: { QUORVANE_SSH: mute.client, QUORVANE_SSH_GREETING_MS: '2000', LANG: 'C' },
      });
      try {
        const banner = await shortened.waitFor(
          `const b = document.querySelector('[data-connection="failed"]'); return b && { problem: b.dataset.problem, text: b.textContent };`,
          { timeoutMs: 20000 },
        );
        assert.equal(banner.problem, 'timeout');
        assert.match(banner.text, /did not answer in time.*no answer from quorvane-call --serve on \S+ within 2 s/);
      } finally {
        await shortened.close();
      }

      // Within the usual limit, ssh is still waiting when the window closes: it ends with it.
      const app = await start({ sysroot: fixture, args: ['--ssh', mute.target], env: { QUORVANE_SSH: mute.client, LANG: 'C' } });
      try {
        assert.equal((await app.executeAsync(CONNECTION)).state, 'connecting');
        const [ssh] = await until('ssh to start', () => sshOf(app).length > 0 && sshOf(app));
        const window = app.pid();
        await app.session.closeWindow().catch(() => {}); // the window goes, and the session with it
        await until('the program to end', () => !isRunning(window), { timeoutMs: 15000 });
        await until(`ssh (${ssh}) to end`, () => !isRunning(ssh), { timeoutMs: 5000 });
      } finally {
        await app.close();
      }
    } finally {
      await mute.stop();
      mute.remove();
      rmSync(dir, { recursive: true, force: true });
    }
  });
});
