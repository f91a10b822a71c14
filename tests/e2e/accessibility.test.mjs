// What a screen reader finds in the real window, read through the desktop's accessibility bus
// (AT-SPI, with Debian's python3-pyatspi): the process table as a grid with its row and column
// counts, the sort state of its headers and the selected row; no live region in it that would
// read out every refresh; the kill bar, the row menu and the details panel reachable and named;
// the row the keys reach named by its process and figures; the performance sidebar as tabs and
// the past graph as a slider.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { after, before, describe, test } from 'node:test';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { childPids, repoRoot, start } from '../../harness/app.mjs';
import { startSessionBus } from '../../harness/processes.mjs';
import { KEYS, pressKeys } from './lib/input.mjs';
import { until } from './lib/page.mjs';

const run = promisify(execFile);

describe('the accessibility tree', () => {
  let app;
  let bus;

  // The tree as pyatspi reads it: a list of {depth, role, name, attributes, states, rows?}; the
  // table cells too when asked.
  async function tree({ cells = false } = {}) {
    const args = [join(repoRoot, 'tests/e2e/lib/atspi_tree.py'), String(app.pid()), ...(cells ? ['--cells'] : [])];
    const { stdout } = await run('/usr/bin/python3', args, {
      env: { ...process.env, DISPLAY: app.display, DBUS_SESSION_BUS_ADDRESS: bus.address },
      maxBuffer: 64 * 1024 * 1024,
      timeout: 60000,
    });
    return JSON.parse(stdout);
  }
  // The nodes below `node` (at greater depth, up to the next node at its depth or above).
  const inside = (nodes, node) => {
    const at = nodes.indexOf(node);
    const end = nodes.findIndex((n, i) => i > at && n.depth <= node.depth);
    return nodes.slice(at + 1, end < 0 ? undefined : end);
  };
  // Polls the tree until `pick` finds what it looks for.
  function waitForTree(pick, what, options) {
    const look = async () => {
      const nodes = await tree(options);
      const found = pick(nodes);
      return found && { nodes, found };
    };
    return until(`the accessibility tree to show ${what}`, look, { timeoutMs: 30000 });
  }

  before(async () => {
    bus = await startSessionBus({ detached: true });
    app = await start({ env: { DBUS_SESSION_BUS_ADDRESS: bus.address } });
    await app.waitFor('return document.querySelectorAll("tbody tr.row").length >= 3', { timeoutMs: 20000 });
  });

  after(async () => {
    await app?.close();
    if (bus && bus.process.exitCode === null) process.kill(-bus.process.pid, 'SIGTERM');
  });

  // The list is a grid, the tree a treegrid whose rows also carry their level and, on a node with
  // children, whether it is open. The list comes last: the tests below start from it.
  const VIEWS = [
    ['tree', 'tree table', 'treegrid'],
    ['list', 'table', 'grid'],
  ];
  for (const [view, role, ariaRole] of VIEWS) {
    test(`the process ${view} is a ${ariaRole} with its counts, its sort state, its cells and no live region`, async () => {
      await app.click(await app.findElement(`button[data-view="${view}"]`));
      await app.waitFor(`return document.querySelector('table[data-view="${view}"]') !== null`);
      const rowCount = await app.execute(`return document.querySelector('table').getAttribute('aria-rowcount')`);
      const { nodes, found: grid } = await waitForTree(
        (ns) => ns.find((n) => n.role === role && n.attributes['xml-roles'] === ariaRole),
        `a ${ariaRole}`,
        { cells: true },
      );
      assert.equal(grid.name, 'Process table');
      assert.ok(grid.states.includes('focusable'));
      // One header row and one row per process (rows out of view are not drawn, but counted).
      assert.ok(Number(grid.attributes.rowcount) > 3);
      assert.ok(Math.abs(Number(grid.attributes.rowcount) - Number(rowCount)) < 20, `${grid.attributes.rowcount} ~ ${rowCount}`);
      assert.equal(grid.attributes.colcount, '7');
      const within = inside(nodes, grid);
      const headers = within.filter((n) => n.role === 'column header');
      assert.equal(headers.length, 7);
      // Sorted by memory, largest first, at start.
      assert.deepEqual(
        headers.map((h) => h.attributes.sort),
        ['none', 'none', 'none', 'none', 'none', 'descending', 'none'],
      );
      // Every drawn row's cells are grid cells numbered by column, the tree's name cell too.
      const rows = within.filter((n) => n.role === 'table row' && n.attributes.rowindex !== '1');
      assert.ok(rows.length > 3);
      for (const row of rows) {
        const cells = inside(nodes, row).filter((n) => n.depth === row.depth + 1);
        assert.deepEqual(
          cells.map((c) => `${c.role} ${c.attributes['xml-roles']} ${c.attributes.colindex}`),
          ['1', '2', '3', '4', '5', '6', '7'].map((i) => `table cell gridcell ${i}`),
          `row ${row.attributes.rowindex}`,
        );
      }
      // Levels and open nodes only in the tree: every node opens at start, so the drawn rows hold
      // open nodes, leaves, and children one level below their parent.
      const levels = rows.map((r) => r.attributes.level);
      const open = rows.filter((r) => r.states.includes('expandable'));
      if (view === 'tree') {
        assert.ok(levels.every((l) => Number(l) >= 1), levels.join(' '));
        assert.ok(levels.some((l) => Number(l) >= 2), levels.join(' '));
        assert.ok(open.length > 0 && open.every((r) => r.states.includes('expanded')));
        assert.ok(open.length < rows.length);
      } else {
        assert.deepEqual(levels.filter((l) => l !== undefined), []);
        assert.deepEqual(open, []);
      }
      // A refresh changes the cells and the header lines; nothing in the grid is a live region, so
      // none of it is read out on its own.
      assert.deepEqual(
        within.filter((n) => 'live' in n.attributes || 'container-live' in n.attributes),
        [],
      );
    });
  }

  test('the selected row, the kill bar, the menu and the details panel are named', async () => {
    // A process that lives as long as the test: the program or one of its WebKit processes
    // (among the largest, so drawn near the top), never a short-lived compiler of a busy machine.
    const ours = [app.pid(), ...childPids(app.pid())].map(String);
    const row = await app.waitFor(
      `const rows = [...document.querySelectorAll('tbody tr.row')];
       return rows.find((r) => arguments[0].includes(r.dataset.pid))?.dataset.pid ?? null`,
      { timeoutMs: 20000, args: [ours] },
    );
    await app.click(await app.findElement(`tbody tr.row[data-pid="${row}"] td:nth-child(4)`));
    const name = await app.execute(`return document.querySelector('tbody tr.row[data-pid="${row}"]').cells[3].textContent`);
    // The row's state and the bar reach the accessibility bus separately: wait for both.
    const isBar = (n) => n.role === 'landmark' && n.name === 'Selected process';
    let { nodes } = await waitForTree(
      (ns) => ns.some((n) => n.role === 'table row' && n.states.includes('selected')) && ns.some(isBar),
      'a selected row and the kill bar as a named region',
    );
    assert.equal(nodes.filter((n) => n.role === 'table row' && n.states.includes('selected')).length, 1);
    const bar = nodes.find(isBar);
    // The button names the process it acts on.
    assert.deepEqual(
      inside(nodes, bar).filter((n) => n.role === 'push button').map((n) => n.name),
      [`Kill Process · ${name} (${row})`],
    );

    await pressKeys(app, [KEYS.Shift, KEYS.F10]);
    const { nodes: withMenu, found: menu } = await waitForTree((ns) => ns.find((n) => n.role === 'menu'), 'the menu');
    assert.match(menu.name, new RegExp(`^Process actions: ${name.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')} \\d+$`));
    assert.deepEqual(
      inside(withMenu, menu).filter((n) => n.role === 'menu item').map((n) => n.name),
      ['End', 'Kill', 'Stop', 'Continue', 'Details'],
    );
    await pressKeys(app, KEYS.Escape);
    await app.waitFor(`return document.querySelector('[data-role="process-menu"]') === null`);

    await pressKeys(app, KEYS.Enter);
    const { found: panel } = await waitForTree(
      (ns) => ns.find((n) => n.role === 'dialog' && n.name.startsWith('Process details · ')),
      'the details panel',
    );
    assert.equal(panel.name, `Process details · ${await app.execute(
      `return document.querySelector('[data-field="name"] dd').textContent`,
    )}`);
    await pressKeys(app, KEYS.Escape);
  });

  test('the keys name the row they reach; the headers are named by their columns and take the focus', async () => {
    await app.execute(`document.querySelector('[role="grid"]').focus()`);
    const before = await app.execute(`return document.querySelector('tbody tr[aria-selected="true"]')?.dataset.pid ?? null`);
    await pressKeys(app, KEYS.ArrowDown);
    const SELECTED = `const row = document.querySelector('tbody tr[aria-selected="true"]');
       const grid = document.querySelector('[role="grid"]');
       return row && row.dataset.pid !== arguments[0] && grid.getAttribute('aria-activedescendant') === row.id &&
         { pid: row.dataset.pid, name: row.cells[3].textContent, label: row.getAttribute('aria-label') };`;
    let reached = await app.waitFor(SELECTED, { args: [before] });
    // Read as the process's name and its figures, the pid among them.
    assert.ok(reached.label.startsWith(`${reached.name}, `), reached.label);
    assert.ok(reached.label.includes(`, PID ${reached.pid},`), reached.label);
    // Its figures move with each refresh: the row is known by its name and pid. The machine's
    // processes come and go: when the reached one has ended, the keys reach the next row.
    const shows = (ns, row) =>
      ns.some(
        (n) =>
          n.role === 'table row' &&
          n.states.includes('selected') &&
          n.name.startsWith(`${row.name}, `) &&
          n.name.includes(`, PID ${row.pid},`),
      );
    const nodes = await until(
      () => `the accessibility tree to show the reached row named like "${reached.label}"`,
      async () => {
        const ns = await tree();
        if (shows(ns, reached)) return ns;
        let now = await app.execute(SELECTED, [null]);
        if (!now) {
          await pressKeys(app, KEYS.ArrowDown);
          now = await app.execute(SELECTED, [null]);
        }
        if (now) reached = now;
        return null;
      },
      { timeoutMs: 30000 },
    );
    const headers = nodes.filter((n) => n.role === 'column header');
    assert.deepEqual(
      headers.map((h) => h.name),
      ['User', 'PID', 'PPID', 'Name', 'State', 'Memory', 'CPU Usage'],
    );
    assert.deepEqual(headers.filter((h) => !h.states.includes('focusable')), []);
  });

  test('the performance sidebar is a list of tabs and the past graph a named slider', async () => {
    await app.click(await app.findElement('nav [data-page="Performance"]'));
    const { nodes, found: list } = await waitForTree(
      // The cards come as their first figures do: wait for the first two.
      (ns) => {
        const l = ns.find((n) => n.role === 'page tab list' && n.name === 'Performance');
        return l && inside(ns, l).filter((n) => n.role === 'page tab').length >= 2 ? l : undefined;
      },
      'the sidebar as a tab list with its first two cards',
    );
    const tabs = inside(nodes, list).filter((n) => n.role === 'page tab');
    assert.deepEqual(tabs.slice(0, 2).map((t) => t.name), ['Cpu', 'Memory']);
    assert.deepEqual(tabs.filter((t) => t.states.includes('selected')).map((t) => t.name), ['Cpu']);
    assert.deepEqual(tabs.filter((t) => !t.states.includes('focusable')), []);

    // The window has recorded since it started: the last 15 minutes hold a few samples.
    await app.click(await app.findElement('[data-view="CPU"] [data-range="15m"]'));
    await app.waitFor(
      `const g = document.querySelector('[data-view="CPU"] [data-past-graph]');
       return g?.dataset.state === 'ready' && g.dataset.times.split(' ').length >= 2`,
      { timeoutMs: 30000 },
    );
    await app.execute(`document.querySelector('[data-view="CPU"] [data-past-graph]').focus()`);
    await pressKeys(app, KEYS.ArrowLeft);
    const spoken = await app.waitFor(
      `return document.querySelector('[data-view="CPU"] [data-past-graph]').getAttribute('aria-valuenow') !== null &&
         document.querySelector('[data-view="CPU"] [data-past-graph]').getAttribute('aria-valuetext')`,
    );
    assert.match(spoken, /, Usage \d+(\.\d+)? %/);
    // The slider with the text of the point the key reached, as the page has it now (a new
    // sample may come meanwhile): what a screen reader reads out.
    let seen = null;
    const look = async () => {
      const nodes = await tree();
      seen = nodes.filter((n) => n.role === 'slider' || n.attributes['xml-roles'] === 'slider');
      const text = await app.execute(`return document.querySelector('[data-view="CPU"] [data-past-graph]').getAttribute('aria-valuetext')`);
      return seen.find((n) => n.name === 'CPU · 15 minutes' && n.attributes.valuetext === text);
    };
    const slider = await until(() => `the past graph as a slider reading its point: ${JSON.stringify(seen)}`, look, { timeoutMs: 30000 });
    assert.match(slider.attributes.valuetext, /, Usage \d+(\.\d+)? %/);
    assert.ok(slider.states.includes('focused') && slider.states.includes('focusable'), slider.states.join(' '));
  });
});
