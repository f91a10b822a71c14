// The processes page in the real window with the real native side: the table fills with the
// machine's processes, and a child process of this test is found with the search box, selected
// and ended with the kill button.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { copyFileSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { isRunning, repoRoot, start } from './lib/app.mjs';

const screenshots = process.env.QV_SCREENSHOT_DIR ?? join(repoRoot, 'build/e2e-screenshots');

// The page's rows as the user sees them: the texts of each drawn row's cells.
const ROWS = `return [...document.querySelectorAll('tbody tr.row')].map((tr) =>
  [...tr.cells].map((td) => td.textContent));`;
const HEADERS = `return [...document.querySelectorAll('thead th')].map((th) => th.textContent);`;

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
    const headers = await app.execute(HEADERS);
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

    const ended = await Promise.race([targetEnded, new Promise((r) => setTimeout(() => r('still running'), 10000))]);
    assert.deepEqual(ended, { code: null, signal: 'SIGKILL' });
    assert.ok(!isRunning(target.pid));
    // At the next refresh the row is gone; the search still applies, so nothing is left.
    await app.waitFor(`return document.querySelectorAll('tbody tr.row').length === 0`, { timeoutMs: 15000 });
  });
});
