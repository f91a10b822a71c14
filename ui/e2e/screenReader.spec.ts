// What a screen reader is told, in Chromium against the fake native side: the process table's
// row reached by the keys (its active descendant), its column headers as keyboard controls, the
// performance page's sidebar as tabs, and the past graph as a slider whose value is read out.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import type { MomentQuery } from '../src/contract';
import { fakeHistory } from '../src/shell/testing/fakeHistory';
import { startBrowser, type BrowserEnv } from './browser';
import { configWith } from './configs';

let env: BrowserEnv;
beforeAll(async () => {
  env = await startBrowser();
});
afterAll(async () => {
  await env?.close();
});

const row = (pid: string, name: string, user: string, memory: string, cpu: string) => ({
  pid,
  name,
  ppid: '1',
  state: 'Sleeping',
  user,
  memory,
  cpu_usage: cpu,
  read_disk_usage: '0.00 B',
  write_disk_usage: '0.00 B',
  read_disk_speed: '0.00 B/s',
  write_disk_speed: '0.00 B/s',
});

const ROWS = [
  row('10', 'bash', 'alice', '4.50 Mb', '0.50'),
  row('9', 'systemd', 'root', '12.00 Mb', '1.00'),
  row('100', 'Xorg', 'bob', '900 Kb', '12.50'),
];

// What each row is read as with the default columns: the name first, then each column's name
// and text.
const SPOKEN: Record<string, string> = {
  '10': 'bash, User alice, PID 10, PPID 1, State Sleeping, Memory 4.50 Mb, CPU Usage 0.50 %',
  '9': 'systemd, User root, PID 9, PPID 1, State Sleeping, Memory 12.00 Mb, CPU Usage 1.00 %',
  '100': 'Xorg, User bob, PID 100, PPID 1, State Sleeping, Memory 900 Kb, CPU Usage 12.50 %',
};

async function openProcesses() {
  const opened = await env.open({
    handlers: {
      get_configs: () => configWith({ processes_update_time: 200 }),
      get_processes: () => ROWS,
      get_total_usages: () => ({ memory: '37.5', cpu: '12', processes: '3' }),
    },
  });
  await opened.page.locator('tbody tr.row').nth(2).waitFor();
  return opened;
}

// The row the table names as its active descendant: its pid and its accessible name, and
// whether the table kept the focus.
const activeRow = (page: Page) =>
  page.evaluate(() => {
    const grid = document.querySelector('[role="grid"], [role="treegrid"]')!;
    const id = grid.getAttribute('aria-activedescendant');
    const target = id === null ? null : document.getElementById(id);
    return {
      pid: target?.getAttribute('data-pid') ?? null,
      selected: target?.getAttribute('aria-selected') ?? null,
      focused: document.activeElement === grid,
    };
  });

describe('the process table for a screen reader', () => {
  it('names the row each arrow key reaches, with its figures, while the table keeps the focus', async () => {
    const { page } = await openProcesses();
    await page.locator('[role="grid"]').focus();
    expect((await activeRow(page)).pid).toBeNull();
    const reached: string[] = [];
    for (const key of ['ArrowDown', 'ArrowDown', 'ArrowDown', 'ArrowUp']) {
      await page.keyboard.press(key);
      const before = reached.at(-1);
      await expect.poll(async () => (await activeRow(page)).pid).not.toBe(before ?? null);
      const active = await activeRow(page);
      expect(active).toMatchObject({ selected: 'true', focused: true });
      reached.push(active.pid!);
      // Its accessible name, as the browser computes it.
      expect(await page.getByRole('row', { name: SPOKEN[active.pid!], exact: true }).count()).toBe(
        1,
      );
    }
    // Largest memory first: systemd, bash, Xorg, and back up to bash.
    expect(reached).toEqual(['9', '10', '100', '10']);
  });

  it('in the tree, numbers the name cell as a grid cell like the others and names the rows the keys reach', async () => {
    const { page } = await openProcesses();
    await page.locator('button[data-view="tree"]').click();
    await page.locator('table[role="treegrid"]').waitFor();
    const cells = await page
      .locator('tbody tr.row')
      .evaluateAll((trs) =>
        trs.map((tr) =>
          [...tr.children]
            .map((td) => `${td.getAttribute('role')} ${td.getAttribute('aria-colindex')}`)
            .join(','),
        ),
      );
    const numbered = ['1', '2', '3', '4', '5', '6', '7'].map((i) => `gridcell ${i}`).join(',');
    expect(cells).toEqual(ROWS.map(() => numbered));
    await page.locator('[role="treegrid"]').focus();
    await page.keyboard.press('ArrowDown');
    await expect.poll(async () => (await activeRow(page)).pid).not.toBeNull();
    const active = await activeRow(page);
    expect(active).toMatchObject({ selected: 'true', focused: true });
    expect(await page.getByRole('row', { name: SPOKEN[active.pid!], exact: true }).count()).toBe(1);
  });

  it('reaches the column headers with Tab, sorts with Enter and Space, and names them by column', async () => {
    const { page } = await openProcesses();
    // A selected row: Enter on a header sorts, it does not open the row's details.
    await page.locator('tbody tr.row[data-pid="10"] td').first().click();
    await page.locator('[data-role="search-toggle"]').focus();
    const header = () =>
      page.evaluate(() => {
        const e = document.activeElement!;
        return e.getAttribute('role') === 'columnheader'
          ? { col: e.getAttribute('aria-colindex'), sort: e.getAttribute('aria-sort') }
          : null;
      });
    let reached = null;
    for (let i = 0; i < 8 && reached === null; i++) {
      await page.keyboard.press('Tab');
      reached = await header();
    }
    expect(reached).toEqual({ col: '1', sort: 'none' });
    await page.keyboard.press('Enter');
    await expect.poll(header).toEqual({ col: '1', sort: 'ascending' });
    await page.keyboard.press('Tab');
    await page.keyboard.press(' ');
    await expect.poll(header).toEqual({ col: '2', sort: 'ascending' });
    await page.keyboard.press(' ');
    await expect.poll(header).toEqual({ col: '2', sort: 'descending' });
    expect(await page.locator('[data-role="process-details"]').count()).toBe(0);
    expect(await page.locator('tbody tr.row td:nth-child(2)').allTextContents()).toEqual([
      '100',
      '10',
      '9',
    ]);

    // The memory and processor headers show a total above their names: it is their
    // description, not part of their names.
    for (const [name, total] of [
      ['Memory', '37.5%'],
      ['CPU Usage', '14%'],
    ]) {
      const th = page.getByRole('columnheader', { name, exact: true });
      expect(await th.count()).toBe(1);
      expect(
        await th.evaluate(
          (e) => document.getElementById(e.getAttribute('aria-describedby')!)?.textContent,
        ),
      ).toBe(total);
    }
    expect(
      await page.getByRole('columnheader').evaluateAll((ths) => ths.map((th) => th.ariaLabel)),
    ).toEqual(['User', 'PID', 'PPID', 'Name', 'State', 'Memory', 'CPU Usage']);
  });
});

// The performance page with a recorded history (a processor spike six minutes ago).
function performanceMachine() {
  const recorded = fakeHistory(Date.now());
  return {
    get_configs: () => configWith({ performance_update_time: 500 }),
    get_interfaces: () => ['lo'],
    get_cpu_informations: () => ({ name: 'AMD Ryzen 7 5800X', usage: 37, base_speed: '3600000' }),
    get_total_usages: () => ({ memory: '40', cpu: '12', processes: '212' }),
    get_mem_info: () => ({
      total: 16_780_000_000,
      free: 1_000_000_000,
      available: 9_000_000_000,
      cached: 4_500_000_000,
      active: 800_000_000,
      swap_total: 0,
      swap_cache: 0,
    }),
    get_gpu_informations: () => null,
    get_network: () => [],
    get_disks: () => [],
    get_history_span: () => recorded.span,
    get_history: (args: unknown) =>
      recorded.history(args as Parameters<typeof recorded.history>[0]),
    get_processes_at: (args: unknown) => recorded.processesAt(args as MomentQuery),
  };
}

async function openPerformance() {
  const opened = await env.open({ handlers: performanceMachine() }, { width: 1280, height: 800 });
  await opened.page.locator('nav [data-page="Performance"]').click();
  await opened.page.locator('[role="tab"][data-entry="Memory"]').waitFor();
  return opened;
}

describe('the performance page for a screen reader', () => {
  it('makes the sidebar a list of tabs: Tab reaches it, the arrows move, Enter and Space choose', async () => {
    const { page } = await openPerformance();
    const focused = () =>
      page.evaluate(() => {
        const e = document.activeElement as HTMLElement;
        return e.getAttribute('role') === 'tab'
          ? `${e.dataset.entry} ${e.getAttribute('aria-selected')}`
          : e.tagName;
      });
    const shown = () =>
      page
        .locator('[role="tabpanel"]')
        .evaluateAll((ps) =>
          ps
            .filter((p) => (p as HTMLElement).style.display !== 'none')
            .map(
              (p) =>
                `${(p as HTMLElement).dataset.view} ${document.getElementById(p.getAttribute('aria-labelledby')!)?.textContent}`,
            ),
        );
    expect(await page.getByRole('tablist', { name: 'Performance' }).count()).toBe(1);
    expect(await page.getByRole('tab').evaluateAll((ts) => ts.map((t) => t.textContent))).toEqual([
      'Cpu',
      'Memory',
    ]);

    // Past the remaining buttons of the navigation bar, the sidebar's chosen entry.
    await page.locator('nav [data-page="Performance"]').focus();
    for (let i = 0; i < 6 && !(await focused()).includes(' '); i++)
      await page.keyboard.press('Tab');
    expect(await focused()).toBe('CPU true');
    await page.keyboard.press('ArrowDown');
    expect(await focused()).toBe('Memory false');
    await page.keyboard.press('ArrowDown'); // the last one stays
    expect(await focused()).toBe('Memory false');
    expect(await shown()).toEqual(['CPU Cpu']);
    await page.keyboard.press('Enter');
    await expect.poll(focused).toBe('Memory true');
    expect(await shown()).toEqual(['Memory Memory']);
    await page.keyboard.press('Home');
    expect(await focused()).toBe('CPU false');
    await page.keyboard.press(' ');
    await expect.poll(shown).toEqual(['CPU Cpu']);
    // Only the chosen entry is a Tab stop: Shift+Tab leaves the sidebar.
    await page.keyboard.press('Shift+Tab');
    expect(await focused()).not.toMatch(/^(CPU|Memory) /);
  });

  it('makes the past graph a named slider whose moves read out the time and the value', async () => {
    const { page } = await openPerformance();
    const cpu = page.locator('[data-view="CPU"]');
    await cpu.locator('[data-range="15m"]').click();
    const graph = cpu.getByRole('slider', { name: 'CPU · 15 minutes', exact: true });
    await expect.poll(() => graph.count()).toBe(1);
    const points = (await graph.getAttribute('data-times'))!.split(' ').length;
    expect(await graph.getAttribute('aria-valuemax')).toBe(String(points - 1));
    await graph.focus();
    // What the readout above the graph shows, in the order it shows it.
    const readout = () =>
      cpu
        .locator('[data-readout]')
        .evaluate((r) =>
          [
            r.querySelector('[data-readout-time]')!.textContent,
            ...[...r.querySelectorAll('[data-readout-series]')].map((s) => s.textContent),
          ].join(', '),
        );
    const spoken: string[] = [];
    for (const [key, index] of [
      ['ArrowLeft', points - 1],
      ['ArrowLeft', points - 2],
      ['ArrowRight', points - 1],
    ] as const) {
      await page.keyboard.press(key);
      await expect.poll(() => graph.getAttribute('aria-valuenow')).toBe(String(index));
      const text = (await graph.getAttribute('aria-valuetext'))!;
      expect(text).toBe(await readout());
      expect(text).toMatch(/^\S.*, Usage \d+(\.\d+)? %/);
      spoken.push(text);
    }
    expect(spoken[1]).not.toBe(spoken[0]);
    expect(spoken[2]).toBe(spoken[0]);
  });
});
