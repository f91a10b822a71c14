// The processes page's tree, query words and keys in the real window with the real native side:
// a spawned parent and its child nest in the tree, open and close; query words leave exactly
// the spawned processes they describe; and the table is walked with the keyboard alone.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { copyFileSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { childPids, isRunning, start } from '../../harness/app.mjs';
import { screenshots, search } from './lib/page.mjs';

// The drawn rows as [pid, name, aria-level, class] (the PID column is the second, Name the fourth).
const ROWS = `[...document.querySelectorAll('tbody tr.row')].map((tr) =>
  [tr.cells[1].textContent, tr.cells[3].textContent, tr.getAttribute('aria-level'), tr.className])`;
const ELEMENT_KEY = 'element-6066-11e4-a52e-4f735466cecf';
// Clicks the open/close arrow of the row of a pid.
async function clickArrow(app, pid) {
  const arrow = await app.execute(
    `return [...document.querySelectorAll('tbody tr.row')].find((r) => r.cells[1].textContent === arguments[0]).querySelector('.twisty')`,
    [pid],
  );
  await app.click(arrow[ELEMENT_KEY]);
}
const SELECTED = `return [...document.querySelectorAll('tbody tr.row[aria-selected="true"]')].map((tr) =>
  tr.cells[1].textContent);`;

// WebDriver key values.
const KEY = {
  Tab: '\uE004',
  Alt: '\uE00A',
  PageUp: '\uE00E',
  PageDown: '\uE00F',
  End: '\uE010',
  Home: '\uE011',
  ArrowLeft: '\uE012',
  ArrowUp: '\uE013',
  ArrowRight: '\uE014',
  ArrowDown: '\uE015',
};

// Presses keys as a person would, each down and up in turn; `held` stays down around them.
async function press(app, keys, held = null) {
  const actions = [];
  if (held) actions.push({ type: 'keyDown', value: held });
  for (const k of keys) actions.push({ type: 'keyDown', value: k }, { type: 'keyUp', value: k });
  if (held) actions.push({ type: 'keyUp', value: held });
  await app.session.call('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
  await app.session.call('DELETE', '/actions');
}

// Waits until the drawn rows' [pid, name] pairs are exactly `expected`, in order.
async function rowsAre(app, expected, timeoutMs = 20000) {
  const want = JSON.stringify(expected);
  return app.waitFor(
    `const rows = ${ROWS}; return JSON.stringify(rows.map((r) => [r[0], r[1]])) === arguments[0] ? rows : null;`,
    { timeoutMs, args: [want] },
  ).catch(async (error) => {
    const seen = await app.execute(`return ${ROWS}`);
    throw new Error(`${error.message}\nwanted ${want}\nshown ${JSON.stringify(seen)}`);
  });
}

// A child that holds `bytes` bytes of memory: a copy of the shell under `name`.
const HOLD = `held=$(head -c "$1" /dev/zero | tr '\\0' x)
while read -r n; do held=$(head -c "$n" /dev/zero | tr '\\0' x); done`;

describe('the process tree, the query words and the keyboard', () => {
  let app;
  let dir;
  const children = [];
  const prefix = `qv${randomBytes(2).toString('hex')}`;
  const run = (name, source, args, stdio = 'ignore') => {
    const binary = join(dir, name);
    copyFileSync(source, binary);
    const child = spawn(binary, args, { stdio });
    children.push(child);
    return child;
  };

  before(async () => {
    dir = mkdtempSync(join(tmpdir(), 'quorvane-tree-'));
    writeFileSync(join(dir, 'hold.sh'), HOLD);
    // The parent, a shell, starts the child, a copy of sleep, and waits for it.
    copyFileSync('/bin/sleep', join(dir, `${prefix}-kid`));
    run(`${prefix}-top`, '/bin/sh', ['-c', `"${join(dir, `${prefix}-kid`)}" 600 & wait`]);
    // Three more under the same prefix for the query words: two holding memory, one not.
    run(`${prefix}-big`, '/bin/sh', [join(dir, 'hold.sh'), '60000000'], ['pipe', 'ignore', 'ignore']);
    run(`${prefix}-mid`, '/bin/sh', [join(dir, 'hold.sh'), '12000000'], ['pipe', 'ignore', 'ignore']);
    app = await start();
    mkdirSync(screenshots, { recursive: true });
    await app.waitFor('return document.querySelectorAll("tbody tr.row").length >= 3', { timeoutMs: 20000 });
  });

  after(async () => {
    for (const child of children) {
      for (const pid of childPids(child.pid)) process.kill(pid, 'SIGKILL');
      if (isRunning(child.pid)) child.kill('SIGKILL');
    }
    await app?.close();
    rmSync(dir, { recursive: true, force: true });
  });

  const pidOf = (name) => String(children.find((c) => c.spawnfile.endsWith(name)).pid);

  // Each test starts in the view it needs: the choice outlives a test as it outlives a page.
  const view = async (which) => app.click(await app.findElement(`[data-view="${which}"]`));

  test('query words leave exactly the processes they describe', async () => {
    await view('list');
    const [top, big, mid] = [`${prefix}-top`, `${prefix}-big`, `${prefix}-mid`].map(pidOf);
    const kid = String(childPids(Number(top))[0]);
    // The prefix alone is plain text, as the search always was; memory orders the rows.
    await search(app, prefix);
    const all = await app.waitFor(`const rows = ${ROWS}; return rows.length === 4 ? rows : null;`, { timeoutMs: 20000 });
    assert.deepEqual(all.map((r) => r[0]).slice(0, 2), [big, mid]);
    await search(app, `${prefix} mem>30M`);
    await rowsAre(app, [[big, `${prefix}-big`]]);
    await search(app, `name:${prefix} mem>5M mem<=30M`);
    await rowsAre(app, [[mid, `${prefix}-mid`]]);
    await search(app, `ppid:${top}`);
    await rowsAre(app, [[kid, `${prefix}-kid`]]);
    await search(app, `pid=${kid} state:sleep`);
    await rowsAre(app, [[kid, `${prefix}-kid`]]);
    // A word that is no query (an unknown field) is plain text, which no process holds.
    await search(app, `${prefix} nosuchfield:x`);
    await app.waitFor(`return document.querySelector('[data-empty="search"]') !== null`);
    // A query word without its value is left out of the filter, and the box says so.
    await search(app, `${prefix} cpu<1000 user:`);
    await app.waitFor(`return ${ROWS}.length === 4`);
    await app.waitFor(`return document.querySelector('[data-role="search-box"]').getAttribute('aria-invalid') === 'true'`);
    await search(app, `${prefix} cpu<1000`);
    await app.waitFor(`return ${ROWS}.length === 4`);
    await app.screenshot(join(screenshots, 'processes-query.png'));
    // The hint over the box names the query words.
    const hint = await app.execute(`return document.querySelector('[data-role="search-box"]').title`);
    assert.match(hint, /user:root cpu>5 mem>500M/);
  });

  test('nests the spawned child under its parent, and opens and closes the parent', async () => {
    const top = pidOf(`${prefix}-top`);
    const kid = String(childPids(Number(top))[0]);
    await view('tree');
    assert.equal(await app.execute(`return document.querySelector('table').dataset.view`), 'tree');
    await search(app, `${prefix}-`);
    // The matches with every ancestor up to the first process; the ancestors only place them.
    const rows = await app.waitFor(
      `const rows = ${ROWS}; const i = rows.findIndex((r) => r[0] === arguments[0]);
       return i >= 0 && rows[i + 1]?.[0] === arguments[1] ? rows : null;`,
      { timeoutMs: 20000, args: [top, kid] },
    );
    const t = rows.findIndex((r) => r[0] === top);
    assert.equal(rows[t][1], `${prefix}-top`);
    assert.equal(rows[t + 1][1], `${prefix}-kid`);
    assert.equal(Number(rows[t + 1][2]), Number(rows[t][2]) + 1, 'the child is one level deeper');
    assert.ok(Number(rows[t][2]) >= 2, 'the parent sits under the test runner');
    // Above the parent: its ancestors, shown fainter, and its siblings that match (the others).
    const ancestors = rows.slice(0, t).filter((r) => Number(r[2]) < Number(rows[t][2]));
    assert.equal(ancestors.length, Number(rows[t][2]) - 1);
    assert.ok(ancestors.every((r) => r[3].includes('context')), 'ancestors show as context');
    assert.ok(!rows[t][3].includes('context') && !rows[t + 1][3].includes('context'));
    assert.ok(Number(rows[0][2]) === 1, 'the first ancestor is a root');
    await app.screenshot(join(screenshots, 'processes-tree.png'));

    // Closing the parent hides the child; its memory cell shows its own figure with the
    // subtree's sum on hover.
    await clickArrow(app, top);
    await app.waitFor(`return !${ROWS}.some((r) => r[0] === arguments[0])`, { args: [kid] });
    const memoryTitle = await app.execute(
      `const tr = [...document.querySelectorAll('tbody tr.row')].find((r) => r.cells[1].textContent === arguments[0]);
       return [tr.getAttribute('aria-expanded'), tr.cells[5].textContent, tr.cells[5].firstChild.title];`,
      [top],
    );
    assert.equal(memoryTitle[0], 'false');
    assert.match(memoryTitle[2], new RegExp(`^${memoryTitle[1].replace('.', '\\.')}\\nSubtree total: \\d+(\\.\\d\\d)? [KMG]b$`));
    await app.screenshot(join(screenshots, 'processes-tree-collapsed.png'));
    await clickArrow(app, top);
    await app.waitFor(`return ${ROWS}.some((r) => r[0] === arguments[0])`, { args: [kid] });

    // Collapse all leaves the roots (a search shows the matches afresh, so this is without one).
    await search(app, '');
    await app.click(await app.findElement('[data-role="collapse-all"]'));
    const roots = await app.waitFor(`const rows = ${ROWS}; return rows.every((r) => r[2] === '1') ? rows : null;`);
    assert.ok(roots.length >= 1 && roots.length < 10, `${roots.length} roots`);
    await app.click(await app.findElement('[data-role="expand-all"]'));
    await app.waitFor(`return ${ROWS}.some((r) => r[2] !== '1')`);
    // The choice outlives the page: back from another page the tree is still shown.
    await press(app, ['2'], KEY.Alt);
    await app.waitFor(`return document.querySelector('main').dataset.currentPage === 'Performance'`);
    await press(app, ['1'], KEY.Alt);
    await app.waitFor(`return document.querySelector('table')?.dataset.view === 'tree'`, { timeoutMs: 20000 });
    await app.click(await app.findElement('[data-view="list"]'));
  });

  test('walks the table with the keyboard alone', async () => {
    const [big, mid] = [`${prefix}-big`, `${prefix}-mid`].map(pidOf);
    await view('list');
    await search(app, `${prefix}-`);
    const shown = await app.waitFor(`const rows = ${ROWS}; return rows.length === 4 && rows[0][0] === arguments[0] ? rows : null;`, {
      timeoutMs: 20000,
      args: [big],
    });
    const pids = shown.map((r) => r[0]);
    // From the search box the Tab key reaches the table after the bar's buttons.
    let focused = '';
    for (let i = 0; i < 6 && focused !== 'TABLE'; i++) {
      await press(app, [KEY.Tab]);
      focused = await app.execute('return document.activeElement.tagName');
    }
    assert.equal(focused, 'TABLE');
    // Typing in the search box never moved the selection; in the table the arrows do.
    assert.deepEqual(await app.execute(SELECTED), []);
    const walk = [
      [KEY.ArrowDown, pids[0]],
      [KEY.ArrowDown, pids[1]],
      [KEY.ArrowDown, pids[2]],
      [KEY.ArrowUp, pids[1]],
      [KEY.End, pids[3]],
      [KEY.ArrowDown, pids[3]],
      [KEY.Home, pids[0]],
      [KEY.ArrowUp, pids[0]],
      [KEY.PageDown, pids[3]],
      [KEY.PageUp, pids[0]],
      [KEY.ArrowDown, pids[1]],
    ];
    for (const [key, pid] of walk) {
      await press(app, [key]);
      assert.deepEqual(await app.execute(SELECTED), [pid]);
    }
    assert.equal(pids[1], mid);
    // The selected row shows the focus ring while the keyboard is in use.
    const ring = await app.execute(`return getComputedStyle(document.querySelector('tbody tr.selected td')).boxShadow`);
    assert.match(ring, /inset/);
    await app.screenshot(join(screenshots, 'processes-keyboard.png'));

    // Page Down on a long list moves the selection a page and scrolls it into view, above the
    // kill bar and below the header. The list is the test's own hundred sleepers: a row of the
    // whole machine's list may be a process that ends while it is selected, and then the
    // selection rightly ends with it.
    const rows = join(dir, `${prefix}-row`);
    copyFileSync('/bin/sleep', rows);
    const sleepers = Array.from({ length: 100 }, () => spawn(rows, ['600'], { stdio: 'ignore' }));
    children.push(...sleepers);
    await search(app, `${prefix}-row`);
    await app.waitFor(`return document.querySelector('table').getAttribute('aria-rowcount') === '101'`, { timeoutMs: 20000 });
    await app.click(await app.findElement('thead th:nth-child(2)'));
    await app.waitFor(`return document.querySelector('thead th:nth-child(2)').getAttribute('aria-sort') === 'ascending'`);
    await app.execute(`document.querySelector('table').focus()`);
    await press(app, [KEY.Home]);
    const visible = `const tr = document.querySelector('tbody tr.selected');
      const head = document.querySelector('thead th').getBoundingClientRect();
      const bar = document.querySelector('[data-role="kill-bar"]').getBoundingClientRect();
      const r = tr?.getBoundingClientRect();
      return !!r && r.top >= head.bottom - 1 && r.bottom <= bar.top + 1;`;
    const where = `const r = document.querySelector('tbody tr.selected')?.getBoundingClientRect();
      return JSON.stringify({ row: r && [r.top, r.bottom], head: document.querySelector('thead th').getBoundingClientRect().bottom,
        bar: document.querySelector('[data-role="kill-bar"]')?.getBoundingClientRect().top,
        at: document.querySelector('tbody tr.selected')?.getAttribute('aria-rowindex'),
        top: document.querySelector('table').parentElement.scrollTop,
        heights: [...document.querySelectorAll('tbody tr.row')].map((tr) => tr.getBoundingClientRect().height).filter((h, i, a) => a.indexOf(h) === i) });`;
    assert.equal(await app.execute(`return document.querySelector('tbody tr.selected').getAttribute('aria-rowindex')`), '2');
    assert.ok(await app.execute(visible));
    const count = await app.execute(`return Number(document.querySelector('table').getAttribute('aria-rowcount')) - 1`);
    const scroller = `return document.querySelector('table').parentElement.scrollTop`;
    await press(app, [KEY.PageDown, KEY.PageDown]);
    const index = Number(await app.execute(`return document.querySelector('tbody tr.selected').getAttribute('aria-rowindex')`)) - 2;
    assert.ok(index > 10 && index < count, `Page Down twice went to row ${index} of ${count}`);
    assert.ok((await app.execute(scroller)) > 0, 'the view scrolled');
    assert.ok(await app.execute(visible), `the selected row is in view: ${await app.execute(where)}`);
    // The last row of the table as it is then: processes started or ended since `count` was
    // read change how many rows there are.
    await press(app, [KEY.End]);
    await app.waitFor(`const at = document.querySelector('tbody tr.selected')?.getAttribute('aria-rowindex');
      return at !== undefined && at === document.querySelector('table').getAttribute('aria-rowcount');`);
    assert.ok(await app.execute(visible), `the last row is in view: ${await app.execute(where)}`);
    await app.screenshot(join(screenshots, 'processes-keyboard-end.png'));

    // Alt+2 still switches pages with the table focused.
    await press(app, ['2'], KEY.Alt);
    await app.waitFor(`return document.querySelector('main').dataset.currentPage === 'Performance'`);
    await press(app, ['1'], KEY.Alt);
    await app.waitFor(`return document.querySelectorAll('tbody tr.row').length > 0`, { timeoutMs: 20000 });
    for (const sleeper of sleepers) sleeper.kill('SIGKILL');
  });

  test('walks and opens the tree with Left and Right', async () => {
    const top = pidOf(`${prefix}-top`);
    const kid = String(childPids(Number(top))[0]);
    await view('tree');
    // The child, under its parent and the parent's ancestors: the child is the last row.
    await search(app, `ppid:${top}`);
    await app.waitFor(`return ${ROWS}.some((r) => r[0] === arguments[0])`, { args: [kid], timeoutMs: 20000 });
    await app.execute(`document.querySelector('table').focus()`);
    await press(app, [KEY.End]);
    assert.deepEqual(await app.execute(SELECTED), [kid]);
    const steps = [
      [KEY.ArrowLeft, top, true], // to the parent
      [KEY.ArrowLeft, top, false], // closes it
      [KEY.ArrowRight, top, true], // opens it
      [KEY.ArrowRight, kid, true], // to its first child
    ];
    for (const [key, pid, kidShown] of steps) {
      await press(app, [key]);
      assert.deepEqual(await app.execute(SELECTED), [pid]);
      assert.equal(await app.execute(`return ${ROWS}.some((r) => r[0] === arguments[0])`, [kid]), kidShown);
    }
    await app.click(await app.findElement('[data-view="list"]'));
  });
});
