// The processes page in the real window with the real native side: the table fills with the
// machine's processes; a child process of this test is found with the search box, selected and
// ended with the kill button; and when two children trade places in the table between two
// refreshes, the button ends the one that was selected.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { copyFileSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { isRunning, start } from '../../harness/app.mjs';
import { endedWithin, screenshots, search } from './lib/page.mjs';

// The page's rows as the user sees them: the texts of each drawn row's cells.
const ROWS = `return [...document.querySelectorAll('tbody tr.row')].map((tr) =>
  [...tr.cells].map((td) => td.textContent));`;
const HEADERS = `return [...document.querySelectorAll('thead th')].map((th) => th.textContent);`;
// The pid cells of the selected rows.
const SELECTED_PIDS = `return [...document.querySelectorAll('tbody tr.row[aria-selected="true"]')].map((tr) =>
  tr.cells[1].textContent);`;

// A child that holds `bytes` bytes of memory, and as many as each line written to its standard
// input says after that: a copy of the shell under `name`, holding the bytes in a variable.
const HOLD = `held=$(head -c "$1" /dev/zero | tr '\\0' x)
while read -r n; do held=$(head -c "$n" /dev/zero | tr '\\0' x); done`;
function spawnHolder(dir, name, bytes) {
  const binary = join(dir, name);
  copyFileSync('/bin/sh', binary);
  writeFileSync(join(dir, 'hold.sh'), HOLD);
  const child = spawn(binary, [join(dir, 'hold.sh'), String(bytes)], { stdio: ['pipe', 'ignore', 'ignore'] });
  const ended = new Promise((resolve) => child.once('exit', (code, signal) => resolve({ code, signal })));
  return { child, ended };
}

describe('the processes page', () => {
  let app;
  let dir;
  let target;
  let targetName;
  let targetEnded;

  before(async () => {
    // A copy of sleep under a name no other process has: the kernel names the process after
    // the file (at most 15 characters).
    dir = mkdtempSync(join(tmpdir(), 'quorvane-kill-'));
    targetName = `qvtarget-${randomBytes(2).toString('hex')}`;
    const binary = join(dir, targetName);
    copyFileSync('/bin/sleep', binary);
    target = spawn(binary, ['600'], { stdio: 'ignore' });
    targetEnded = new Promise((resolve) => target.once('exit', (code, signal) => resolve({ code, signal })));
    app = await start();
  });

  after(async () => {
    if (isRunning(target.pid)) target.kill('SIGKILL');
    await app?.close();
    rmSync(dir, { recursive: true, force: true });
  });

  test('fills the table with the live processes in the default columns', async () => {
    // The first answer takes a little over a second of sampling.
    await app.waitFor('return document.querySelectorAll("tbody tr.row").length >= 3', { timeoutMs: 20000 });
    // The totals come in their own answer, which may arrive after the first rows.
    const headers = await app.waitFor(`const h = ${HEADERS.slice('return '.length)}; return /%Memory$/.test(h[5]) ? h : null;`);
    assert.deepEqual(
      headers.map((h) => h.replace(/^\d+(\.\d+)?%/, '')),
      ['User', 'PID', 'PPID', 'Name', 'State', 'Memory', 'CPU Usage'],
    );
    // The totals' memory line and the CPU sum line stand above their headers.
    assert.match(headers[5], /^\d+(\.\d+)?%Memory$/);
    assert.match(headers[6], /^\d+%CPU Usage$/);
    const rows = await app.execute(ROWS);
    for (const [user, pid, , name, , memory, cpu] of rows) {
      assert.match(pid, /^\d+$/);
      assert.ok(user.length > 0 && name.length > 0, `${pid} has a user and a name`);
      assert.match(memory, /^(\d+ Kb|\d+\.\d\d [MG]b|N\/A)$/, memory);
      assert.match(cpu, /^(\d+\.\d\d)? %$/, cpu);
    }
    // Sorted by memory, largest first, at start.
    const kb = (m) => (m === 'N/A' ? NaN : parseFloat(m) * { Kb: 1, Mb: 1024, Gb: 1048576 }[m.split(' ')[1]]);
    const sizes = rows.map((r) => kb(r[5])).filter((n) => !Number.isNaN(n));
    assert.deepEqual(sizes, [...sizes].sort((a, b) => b - a));
    mkdirSync(screenshots, { recursive: true });
    await app.screenshot(join(screenshots, 'processes.png'));
  });

  test('finds the spawned child with the search box, selects it and ends it with the kill button', async () => {
    assert.ok(isRunning(target.pid));
    await app.click(await app.findElement('[data-role="search-toggle"]'));
    await app.sendKeys(await app.findElement('[data-role="search-box"]'), targetName.toUpperCase());
    const [row] = await app.waitFor(
      `const rows = ${ROWS.slice('return '.length)}; return rows.length === 1 ? rows : null;`,
      { timeoutMs: 15000 },
    );
    assert.equal(row[1], String(target.pid));
    assert.equal(row[3], targetName);
    assert.equal(row[4], 'Sleeping');

    await app.click(await app.findElement('tbody tr.row td:nth-child(4)'));
    assert.equal(await app.execute(`return document.querySelector('tbody tr.row').getAttribute('aria-selected')`), 'true');
    await app.screenshot(join(screenshots, 'processes-selected.png'));
    await app.click(await app.findElement('[data-role="kill-process"]'));

    assert.deepEqual(await endedWithin(targetEnded), { code: null, signal: 'SIGKILL' });
    assert.ok(!isRunning(target.pid));
    // At the next refresh the row is gone; the search still applies, so nothing is left.
    await app.waitFor(`return document.querySelectorAll('tbody tr.row').length === 0`, { timeoutMs: 15000 });
  });
  test('ends the selected process after a refresh swapped it with another in the table', async () => {
    // Two children under one fresh name prefix, so the search shows exactly these two rows. By
    // memory, largest first: a (40 MB) above b (10 MB) until b grows to 80 MB.
    const prefix = `qvswap${randomBytes(2).toString('hex')}`;
    const a = spawnHolder(dir, `${prefix}-a`, 40_000_000);
    const b = spawnHolder(dir, `${prefix}-b`, 10_000_000);
    try {
      await search(app, prefix);
      const shown = (order) =>
        `const rows = ${ROWS.slice('return '.length)};
         return rows.length === 2 && rows[0][3] === '${prefix}-${order[0]}' && rows[1][3] === '${prefix}-${order[1]}' ? rows : null;`;
      const before = await app.waitFor(shown('ab'), { timeoutMs: 20000 });
      assert.deepEqual(before.map((r) => r[1]), [String(a.child.pid), String(b.child.pid)]);
      await app.click(await app.findElement('tbody tr.row td:nth-child(4)'));
      assert.deepEqual(await app.execute(SELECTED_PIDS), [String(a.child.pid)]);

      // b grows past a: at the next refresh the rows trade places, and the first position, where
      // the highlight was, now shows b. The highlight went with a.
      b.child.stdin.write('80000000\n');
      await app.waitFor(shown('ba'), { timeoutMs: 20000 });
      assert.deepEqual(await app.execute(SELECTED_PIDS), [String(a.child.pid)]);
      await app.screenshot(join(screenshots, 'processes-selection-moved.png'));

      await app.click(await app.findElement('[data-role="kill-process"]'));
      assert.deepEqual(await endedWithin(a.ended), { code: null, signal: 'SIGKILL' });
      assert.ok(isRunning(b.child.pid), 'the process that moved under the highlight still runs');
      // At the next refresh a's row is gone: the selection ends with it and the bar hides.
      await app.waitFor(`const rows = ${ROWS.slice('return '.length)};
        return rows.length === 1 && rows[0][3] === '${prefix}-b';`, { timeoutMs: 15000 });
      assert.deepEqual(await app.execute(SELECTED_PIDS), []);
      assert.equal(await app.execute(`return document.querySelector('[data-role="kill-process"]')`), null);
    } finally {
      for (const { child } of [a, b]) if (isRunning(child.pid)) child.kill('SIGKILL');
    }
  });
});
