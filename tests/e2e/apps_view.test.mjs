// The processes page's Apps view in the real window with the real native side: two spawned
// processes put in a control group named like a desktop app's scope show as one app, and the
// app row's End, once confirmed, sends SIGTERM to both (each writes down that it got it).
//
// The machine's control groups are a hybrid hierarchy with no systemd: the scope is made as
// root in the name=systemd hierarchy (lib/app_cgroup.mjs) and removed afterwards.
import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { isRunning, repoRoot, start } from '../../harness/app.mjs';
import { eventually, screenshots } from './lib/page.mjs';
import { makeAppScope } from './lib/app_cgroup.mjs';

const ELEMENT_KEY = 'element-6066-11e4-a52e-4f735466cecf';

// A process that ends on SIGTERM after writing "term" to ended-<its pid> in the folder it is
// given, and waits for it meanwhile.
const ON_TERM = `import os, signal, sys
def ended(*_):
    open(os.path.join(sys.argv[1], 'ended-%d' % os.getpid()), 'w').write('term')
    sys.exit(0)
signal.signal(signal.SIGTERM, ended)
while True:
    signal.pause()`;

describe('the Apps view', { skip: process.getuid?.() !== 0 && 'making a control group needs root' }, () => {
  let app;
  let dir;
  let scope;
  let pids = [];
  const appId = `org.quorvane.AppsTest${randomBytes(2).toString('hex')}`;
  const key = `group:app:${appId}`;

  before(async () => {
    dir = mkdtempSync(join(tmpdir(), 'quorvane-apps-'));
    writeFileSync(join(dir, 'on_term.py'), ON_TERM);
    scope = await makeAppScope({ appId });
    pids = await scope.spawnSleepers(2, ['/usr/bin/python3', join(dir, 'on_term.py'), dir]);
    app = await start();
    mkdirSync(screenshots, { recursive: true });
    await app.waitFor('return document.querySelectorAll("tbody tr.row").length >= 3', { timeoutMs: 20000 });
  });

  after(async () => {
    await app?.close();
    await scope?.cleanup();
    rmSync(dir, { recursive: true, force: true });
  });

  test('shows the two processes as one app, and ends both after the confirmation', async () => {
    await app.click(await app.findElement('[data-view="apps"]'));
    const row = `tbody tr.row[data-pid="${key}"]`;
    // One app row with its two processes (named as the groups name it: from a desktop file of
    // its executable, else by its id).
    const shown = await app.waitFor(
      `const tr = document.querySelector(arguments[0]);
       return tr && tr.querySelector('[data-role="group-count"]').textContent === '2'
         ? [tr.cells[3].querySelector('.text').textContent, tr.dataset.group] : null;`,
      { timeoutMs: 30000, args: [row] },
    );
    const [name, kind] = shown;
    assert.equal(kind, 'app');
    assert.ok(name !== '', 'the app row has a name');
    // Opened, it lists the two spawned processes.
    await app.click(await app.findElement(`${row} .twisty`));
    await app.waitFor(
      `const tr = document.querySelector(arguments[0]);
       const under = []; for (let n = tr.nextElementSibling; n && n.getAttribute('aria-level') === '2'; n = n.nextElementSibling) under.push(n.dataset.pid);
       return JSON.stringify(under.sort()) === arguments[1];`,
      { timeoutMs: 20000, args: [row, JSON.stringify(pids.map(String).sort())] },
    );
    await app.screenshot(join(screenshots, 'processes-apps.png'));

    // The row menu's End, then the confirmation naming the app and its two processes.
    const cell = await app.findElement(`${row} td:nth-child(4)`);
    await app.session.call('POST', '/actions', {
      actions: [
        {
          type: 'pointer',
          id: 'mouse',
          parameters: { pointerType: 'mouse' },
          actions: [
            { type: 'pointerMove', duration: 0, origin: { [ELEMENT_KEY]: cell }, x: 0, y: 0 },
            { type: 'pointerDown', button: 2 },
            { type: 'pointerUp', button: 2 },
          ],
        },
      ],
    });
    await app.click(await app.findElement('[data-role="app-menu"] [data-action="term"]'));
    const text = await app.waitFor(
      `return document.querySelector('[data-role="confirm-signal"] p')?.textContent ?? null`,
    );
    assert.equal(
      text,
      `End all processes of “${name}” (2)? Each is asked to quit; unsaved work may be lost.`,
    );
    await app.screenshot(join(screenshots, 'processes-apps-confirm.png'));
    assert.ok(pids.every(isRunning), 'nothing is sent before the confirmation');
    await app.click(await app.findElement('[data-role="confirm-signal"] [data-role="confirm"]'));
    // Each got SIGTERM and handled it (a SIGKILL would leave no file).
    const files = pids.map((pid) => join(dir, `ended-${pid}`));
    const ended = await eventually(() => files.every(existsSync) && !pids.some(isRunning), Boolean, { timeoutMs: 20000 });
    assert.ok(ended, 'both processes handled SIGTERM and ended');
    for (const file of files) assert.equal(readFileSync(file, 'utf8'), 'term');
    // The app leaves the view with its processes.
    await app.waitFor(`return document.querySelector(arguments[0]) === null`, { timeoutMs: 20000, args: [row] });
  });
});

// The desktop fixture machine: its apps by their desktop files' names, each with its icon from the
// fixture's icon theme, then the services and the other processes.
describe('the Apps view on the desktop fixture machine', () => {
  const fixture = join(repoRoot, 'tests/fixtures/desktop-gnome-apps');
  let app;
  before(async () => {
    app = await start({
      sysroot: fixture,
      env: {
        XDG_DATA_DIRS: `${join(fixture, 'usr/share')}:/usr/local/share:/usr/share`,
        QUORVANE_ICON_THEME: 'quorvane-test',
      },
    });
    mkdirSync(screenshots, { recursive: true });
    await app.waitFor('return document.querySelectorAll("tbody tr.row").length > 0', { timeoutMs: 30000 });
  });
  after(() => app?.close());

  test('shows each app with its name, icon and processes, then the services and the rest', async () => {
    const groups = await app.executeAsync(`
      const done = arguments[0];
      window._9301 = (value) => done(value);
      window._9302 = (error) => done({ error: String(error) });
      window.__quorvane_post({ cmd: 'get_process_groups', callback: 9301, error: 9302 });`);
    assert.ok(groups.apps?.length >= 3, `the fixture's apps: ${JSON.stringify(groups)}`);
    await app.click(await app.findElement('[data-view="apps"]'));
    // Top-level rows as [kind, name, count, icon drawn], every icon loaded first.
    const rows = await app.waitFor(
      `const rows = [...document.querySelectorAll('tbody tr.row[aria-level="1"]')];
       const icons = [...document.querySelectorAll('tbody tr.row[data-group="app"] .app-icon')];
       if (rows.length < arguments[0] || !icons.every((i) => i.tagName === 'IMG' && i.complete && i.naturalWidth > 0)) return null;
       return rows.map((tr) => [tr.dataset.group, tr.cells[3].querySelector('.text').textContent,
         Number(tr.querySelector('[data-role="group-count"]').textContent), tr.querySelector('img.app-icon')?.naturalWidth ?? 0]);`,
      { timeoutMs: 30000, args: [groups.apps.length + 2] },
    );
    const apps = rows.filter((r) => r[0] === 'app');
    assert.deepEqual(
      apps.map((r) => [r[1], r[2]]).sort(),
      groups.apps.map((a) => [a.name, a.pids.length]).sort(),
    );
    // The icons come at the size asked for (24 pixels), the missing ones as the generic icon.
    assert.ok(apps.every((r) => r[3] === 24), JSON.stringify(apps));
    assert.deepEqual(
      rows.slice(-2).map((r) => r[0]),
      ['services', 'other'],
    );
    const services = groups.services.reduce((n, s) => n + s.pids.length, 0);
    assert.equal(rows.at(-2)[2], services);
    // Opened, an app lists its processes by pid.
    const first = groups.apps.find((a) => a.pids.length > 1) ?? groups.apps[0];
    await app.click(await app.findElement(`tbody tr.row[data-pid="group:app:${first.id}"] .twisty`));
    await app.waitFor(
      `const tr = document.querySelector(arguments[0]);
       const under = []; for (let n = tr.nextElementSibling; n && n.getAttribute('aria-level') === '2'; n = n.nextElementSibling) under.push(Number(n.dataset.pid));
       return JSON.stringify(under.sort((a, b) => a - b)) === arguments[1];`,
      { timeoutMs: 20000, args: [`tbody tr.row[data-pid="group:app:${first.id}"]`, JSON.stringify(first.pids)] },
    );
    await app.screenshot(join(screenshots, 'processes-apps-fixture.png'));
  });
});
