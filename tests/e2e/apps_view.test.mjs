// The processes page's Apps view in the real window with the real native side: two spawned
// processes put in a control group named like a desktop app's scope show as one app, and the
// app row's End, once confirmed, sends SIGTERM to both (each writes down that it got it).
//
// The machine's control groups are a hybrid hierarchy with no systemd: the test makes the
// scope itself, as root, in the name=systemd hierarchy, and removes it afterwards.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { isRunning, start } from '../../harness/app.mjs';
import { endedWithin, screenshots } from './lib/page.mjs';
import { appScope } from './lib/app_scope.mjs';

const ELEMENT_KEY = 'element-6066-11e4-a52e-4f735466cecf';

// A process that ends on SIGTERM after writing "term" to its file, and waits for it meanwhile.
const ON_TERM = `import signal, sys
def ended(*_):
    open(sys.argv[1], 'w').write('term')
    sys.exit(0)
signal.signal(signal.SIGTERM, ended)
print('ready', flush=True)
while True:
    signal.pause()`;

describe('the Apps view', () => {
  let app;
  let dir;
  let scope;
  const children = [];
  const exits = [];
  const appId = `org.quorvane.Test${randomBytes(2).toString('hex')}`;
  const key = `group:app:${appId}`;

  before(async () => {
    dir = mkdtempSync(join(tmpdir(), 'quorvane-apps-'));
    writeFileSync(join(dir, 'on_term.py'), ON_TERM);
    scope = appScope(`app-gnome-${appId}-${process.pid}.scope`);
    for (const n of [1, 2]) {
      const child = spawn('/usr/bin/python3', [join(dir, 'on_term.py'), join(dir, `ended-${n}`)], {
        stdio: ['ignore', 'pipe', 'ignore'],
      });
      children.push(child);
      exits.push(new Promise((resolve) => child.once('exit', (code, signal) => resolve({ code, signal }))));
      // In the scope only once it has set its handler.
      await new Promise((resolve) => child.stdout.once('data', resolve));
      scope.add(child.pid);
    }
    app = await start();
    mkdirSync(screenshots, { recursive: true });
    await app.waitFor('return document.querySelectorAll("tbody tr.row").length >= 3', { timeoutMs: 20000 });
  });

  after(async () => {
    for (const child of children) if (isRunning(child.pid)) child.kill('SIGKILL');
    await app?.close();
    scope?.remove();
    rmSync(dir, { recursive: true, force: true });
  });

  test('shows the two processes as one app, and ends both after the confirmation', async () => {
    await app.click(await app.findElement('[data-view="apps"]'));
    const row = `tbody tr.row[data-pid="${key}"]`;
    // The app's id names it (no desktop file gives a name), with its two processes.
    const shown = await app.waitFor(
      `const tr = document.querySelector(arguments[0]);
       return tr && tr.querySelector('[data-role="group-count"]').textContent === '2'
         ? [tr.cells[3].querySelector('.text').textContent, tr.dataset.group] : null;`,
      { timeoutMs: 30000, args: [row] },
    );
    assert.deepEqual(shown, [appId, 'app']);
    // Opened, it lists the two spawned processes.
    await app.click(await app.findElement(`${row} .twisty`));
    const pids = children.map((c) => String(c.pid)).sort();
    await app.waitFor(
      `const tr = document.querySelector(arguments[0]);
       const under = []; for (let n = tr.nextElementSibling; n && n.getAttribute('aria-level') === '2'; n = n.nextElementSibling) under.push(n.dataset.pid);
       return JSON.stringify(under.sort()) === arguments[1];`,
      { timeoutMs: 20000, args: [row, JSON.stringify(pids)] },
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
      `End all processes of “${appId}” (2)? Each is asked to quit; unsaved work may be lost.`,
    );
    await app.screenshot(join(screenshots, 'processes-apps-confirm.png'));
    assert.ok(children.every((c) => isRunning(c.pid)), 'nothing is sent before the confirmation');
    await app.click(await app.findElement('[data-role="confirm-signal"] [data-role="confirm"]'));
    for (const exit of exits) assert.deepEqual(await endedWithin(exit, 20000), { code: 0, signal: null });
    for (const n of [1, 2]) assert.equal(readFileSync(join(dir, `ended-${n}`), 'utf8'), 'term');
    // The app leaves the view with its processes.
    await app.waitFor(`return document.querySelector(arguments[0]) === null`, { timeoutMs: 20000, args: [row] });
  });
});
