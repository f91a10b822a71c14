// The row menu, the action keys and the details panel in the real window with the real native
// side, on child processes of this test: End reaches a process that handles SIGTERM, Stop and
// Continue show in the state column, Enter and a double click open the details of a process
// with a known command line, the panel says when that process has ended, Delete ends a process.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { isRunning, start } from '../../harness/app.mjs';
import { doubleClick, KEYS, pressKeys, pressXKey, rightClick } from './lib/input.mjs';
import { endedWithin, screenshots, search } from './lib/page.mjs';

const ROWS = `[...document.querySelectorAll('tbody tr.row')].map((tr) => [...tr.cells].map((td) => td.textContent))`;
// The one row the search leaves, when it shows `name` (and, when given, the state `state`).
const ONE_ROW = `const [name, state] = arguments; const rows = ${ROWS};
  return rows.length === 1 && rows[0][3] === name && (!state || rows[0][4] === state) ? rows[0] : null;`;

// A shell under `name` that leaves with code 3 when asked to end, after ending its sleep.
const TRAPPER = `trap 'kill "$s"; exit 3' TERM
sleep 600 & s=$!
wait "$s"`;

function stateLetter(pid) {
  const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
  return stat.slice(stat.lastIndexOf(')') + 2)[0];
}

describe('actions on a process', () => {
  let app;
  let dir;
  const children = [];

  // A copy of `program` under a fresh name (the kernel names the process after the file).
  function spawnCopy(prefix, program, args, suffix = '') {
    const name = `${prefix}${randomBytes(2).toString('hex')}${suffix}`;
    const binary = join(dir, name);
    copyFileSync(program, binary);
    const child = spawn(binary, args, { stdio: 'ignore', cwd: dir });
    const ended = new Promise((resolve) => child.once('exit', (code, signal) => resolve({ code, signal })));
    children.push(child);
    return { name, binary, child, pid: String(child.pid), ended };
  }
  const spawnTrapper = (prefix) => {
    writeFileSync(join(dir, 'trap.sh'), TRAPPER);
    return spawnCopy(prefix, '/bin/sh', [join(dir, 'trap.sh')]);
  };

  // Searches for the process and waits for its one row; clicks it when asked to select it.
  async function showAlone(p, { select = false, state } = {}) {
    await search(app, p.name);
    const row = await app.waitFor(ONE_ROW, { timeoutMs: 20000, args: [p.name, state] });
    assert.equal(row[1], p.pid);
    if (select) {
      await app.click(await app.findElement('tbody tr.row td:nth-child(4)'));
      await app.waitFor(`return document.querySelector('tbody tr.row[aria-selected="true"]') !== null`);
    }
  }

  async function chooseFromMenu(signal) {
    await rightClick(app, await app.findElement('tbody tr.row td:nth-child(4)'));
    await app.waitFor(`return document.querySelector('[data-role="process-menu"]') !== null`);
    await app.click(await app.findElement(`[data-role="process-menu"] [data-action="${signal}"]`));
    await app.waitFor(`return document.querySelector('[data-role="process-menu"]') === null`);
  }

  before(async () => {
    dir = mkdtempSync(join(tmpdir(), 'quorvane-actions-'));
    mkdirSync(screenshots, { recursive: true });
    app = await start();
    await app.waitFor('return document.querySelectorAll("tbody tr.row").length >= 3', { timeoutMs: 20000 });
  });

  after(async () => {
    for (const child of children) if (isRunning(child.pid)) child.kill('SIGKILL');
    await app?.close();
    rmSync(dir, { recursive: true, force: true });
  });

  test('End from the row menu reaches a process that handles SIGTERM', async () => {
    const p = spawnTrapper('qvterm-');
    await showAlone(p);
    await rightClick(app, await app.findElement('tbody tr.row td:nth-child(4)'));
    const items = await app.waitFor(`const menu = document.querySelector('[data-role="process-menu"]');
      return menu && [...menu.querySelectorAll('[role="menuitem"]')].map((b) => b.textContent);`);
    assert.deepEqual(items, ['End', 'Kill', 'Stop', 'Continue', 'Details']);
    // The right click selected the row, and the menu has the keyboard.
    assert.equal(await app.execute(`return document.querySelector('tbody tr.row').getAttribute('aria-selected')`), 'true');
    assert.equal(await app.execute('return document.activeElement.dataset.action'), 'term');
    await app.screenshot(join(screenshots, 'process-menu.png'));
    await app.click(await app.findElement('[data-role="process-menu"] [data-action="term"]'));
    // Its trap ran: it left with its own code, not killed by the signal.
    assert.deepEqual(await endedWithin(p.ended), { code: 3, signal: null });
  });

  test('Stop then Continue from the menu show in the state column', async () => {
    const p = spawnCopy('qvstop-', '/bin/sleep', ['600']);
    await showAlone(p, { state: 'Sleeping' });
    await chooseFromMenu('stop');
    await app.waitFor(ONE_ROW, { timeoutMs: 20000, args: [p.name, 'Stopped'] });
    assert.equal(stateLetter(p.pid), 'T');
    await chooseFromMenu('cont');
    await app.waitFor(ONE_ROW, { timeoutMs: 20000, args: [p.name, 'Sleeping'] });
    assert.equal(stateLetter(p.pid), 'S');
    assert.ok(isRunning(p.child.pid));
  });

  test('a double click and Enter open the details of a process with a known command line', async () => {
    // A name longer than the 15 bytes the kernel keeps: the table shows those 15 (and the
    // search finds them), the panel all of it.
    const p = spawnCopy('qvd', '/bin/sleep', ['600', '1'], '-long-name');
    await showAlone({ ...p, name: p.name.slice(0, 15) });
    const FIELDS = `const panel = document.querySelector('[data-role="process-details"]');
      if (!panel || !panel.querySelector('dl')) return null;
      return Object.fromEntries([...panel.querySelectorAll('[data-field]')].map((f) =>
        [f.dataset.field, f.querySelector('dd').textContent]));`;

    await doubleClick(app, await app.findElement('tbody tr.row td:nth-child(4)'));
    let fields = await app.waitFor(FIELDS, { timeoutMs: 15000 });
    assert.equal(fields.pid, p.pid);
    assert.equal(fields.name, p.name);
    assert.equal(fields.command_line, `${p.binary} 600 1`);
    assert.equal(fields.executable, p.binary);
    assert.equal(fields.working_directory, dir);
    assert.equal(fields.threads, '1');
    assert.match(fields.elapsed_seconds, /^0:0\d:\d\d$/);
    assert.match(fields.start_time, new RegExp(String(new Date().getFullYear())));
    // The double click left the row selected; Escape closes the panel, and the keyboard is back
    // on the table.
    assert.equal(await app.execute(`return document.querySelector('tbody tr.row').getAttribute('aria-selected')`), 'true');
    await pressKeys(app, KEYS.Escape);
    await app.waitFor(`return document.querySelector('[data-role="process-details"]') === null`);
    assert.equal(await app.execute(`return document.activeElement.getAttribute('role')`), 'grid');

    await pressKeys(app, KEYS.Enter);
    fields = await app.waitFor(FIELDS, { timeoutMs: 15000 });
    assert.equal(fields.command_line, `${p.binary} 600 1`);
    await app.screenshot(join(screenshots, 'process-details.png'));

    // The process ends: the panel says so and keeps what it showed.
    p.child.kill('SIGKILL');
    await p.ended;
    const ended = await app.waitFor(
      `const note = document.querySelector('[data-role="details-ended"]'); return note && note.textContent;`,
      { timeoutMs: 15000 },
    );
    assert.equal(ended, 'This process has ended.');
    assert.equal((await app.execute(FIELDS)).command_line, `${p.binary} 600 1`);
    await app.screenshot(join(screenshots, 'process-details-ended.png'));
    await app.click(await app.findElement('[data-role="process-details"] header button'));
    await app.waitFor(`return document.querySelector('[data-role="process-details"]') === null`);
  });

  test('Delete ends the selected process; Shift+F10 and the Menu key open the menu and Escape steps back', async () => {
    const p = spawnTrapper('qvdelete-');
    await showAlone(p, { select: true });
    await pressKeys(app, [KEYS.Shift, KEYS.F10]);
    await app.waitFor(`return document.activeElement?.dataset.action === 'term'`);
    await pressKeys(app, KEYS.ArrowUp);
    assert.equal(await app.execute('return document.activeElement.dataset.action'), 'details');
    // Escape closes the menu and gives the keys back to the table, where the Menu key opens it.
    await pressKeys(app, KEYS.Escape);
    await app.waitFor(`return document.querySelector('[data-role="process-menu"]') === null`);
    await app.waitFor(`return document.activeElement?.getAttribute('role') === 'grid'`);
    pressXKey(app, 'Menu');
    await app.waitFor(`return document.activeElement?.dataset.action === 'term'`);
    assert.equal(
      await app.execute(`return document.querySelector('[data-role="process-menu"]').getAttribute('aria-label')`),
      `Process actions: ${p.name} ${p.pid}`,
    );
    // Escape closes the menu, then clears the selection.
    await pressKeys(app, KEYS.Escape);
    await app.waitFor(`return document.querySelector('[data-role="process-menu"]') === null`);
    assert.equal(await app.execute(`return document.querySelectorAll('tbody tr.row[aria-selected="true"]').length`), 1);
    await pressKeys(app, KEYS.Escape);
    await app.waitFor(`return document.querySelectorAll('tbody tr.row[aria-selected="true"]').length === 0`);
    assert.ok(isRunning(p.child.pid));

    await app.click(await app.findElement('tbody tr.row td:nth-child(4)'));
    await pressKeys(app, KEYS.Delete);
    assert.deepEqual(await endedWithin(p.ended), { code: 3, signal: null });
  });
});
