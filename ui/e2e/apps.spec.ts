// The processes page's Apps view in Chromium against the fake native side: apps with their
// summed figures and their processes, the services and the other processes, sorting and search,
// an app row's End and Kill for all its processes after a confirmation, and the graphics-card
// columns merged from get_gpu_processes.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { startBrowser, type BrowserEnv } from './browser';
import { configWith } from './configs';
import type { Handler } from './fakeNative';

let env: BrowserEnv;
beforeAll(async () => {
  env = await startBrowser();
});
afterAll(async () => {
  await env?.close();
});

const row = (pid: string, name: string, memory: string, cpu: string) => ({
  pid,
  name,
  ppid: '1',
  state: 'Sleeping',
  user: 'alice',
  memory,
  cpu_usage: cpu,
  read_disk_usage: '0.00 B',
  write_disk_usage: '0.00 B',
  read_disk_speed: '0.00 B/s',
  write_disk_speed: '0.00 B/s',
  start_ticks: Number(pid) * 100,
});

const ROWS = [
  row('1', 'init', '12.00 Mb', '0.50'),
  row('300', 'cron', '2.00 Mb', '0.25'),
  row('2044', 'gnome-text-editor', '40.00 Mb', '1.00'),
  row('2051', 'editor-helper', '10.00 Mb', '4.00'),
  row('3100', 'firefox', '300.00 Mb', '2.00'),
];

const GROUPS = {
  apps: [
    {
      id: 'org.gnome.TextEditor',
      name: 'Text Editor',
      icon: 'org.gnome.TextEditor',
      kind: 'desktop',
      pids: [2044, 2051],
    },
    { id: 'org.mozilla.firefox', name: 'Firefox', icon: null, kind: 'flatpak', pids: [3100] },
  ],
  services: [{ unit: 'cron.service', description: 'Regular jobs', scope: 'system', pids: [300] }],
  other: [1],
};

async function openPage(
  tableValues = ['user', 'pid', 'ppid', 'name', 'state', 'cpu_usage', 'memory'],
  handlers: Record<string, Handler> = {},
) {
  const opened = await env.open({
    handlers: {
      get_configs: () =>
        configWith({ processes_update_time: 300, processes_table_values: tableValues }),
      get_processes: () => ROWS,
      get_total_usages: () => ({ memory: '37.5', cpu: '12', processes: '5' }),
      get_process_groups: () => GROUPS,
      get_gpu_processes: () => [],
      signal_process: () => null,
      ...handlers,
    },
  });
  await opened.page.locator('tbody tr.row').first().waitFor();
  return opened;
}

// Each drawn row as its name (without a group's count), indented two spaces a level.
const outline = (page: Page, column = 3) =>
  page.locator('tbody tr.row').evaluateAll(
    (trs, c) =>
      trs.map((tr) => {
        const cell = (tr as HTMLTableRowElement).cells[c];
        const text = cell.querySelector('.text')?.textContent ?? cell.textContent ?? '';
        return '  '.repeat(Number(tr.getAttribute('aria-level') ?? 1) - 1) + text;
      }),
    column,
  );

const appRow = (page: Page, name: string) =>
  page.locator('tbody tr.row[data-group="app"]', { hasText: name });

describe('the Apps view', () => {
  it('shows each app with its icon, count and sums, opens to its processes, and stays on', async () => {
    const { page, native } = await openPage();
    expect(native.callsOf('get_process_groups')).toHaveLength(0); // not asked in the list
    await page.locator('[data-view="apps"]').click();
    // The apps start closed, sorted by their summed memory; then the services and the rest.
    await expect
      .poll(() => outline(page))
      .toEqual(['Firefox', 'Text Editor', 'Services', 'Other processes']);
    const editor = appRow(page, 'Text Editor');
    expect(await editor.locator('[data-role="group-count"]').textContent()).toBe('2');
    expect(await editor.locator('td').nth(5).textContent()).toBe('50.00 Mb');
    expect(await editor.locator('td').nth(6).textContent()).toBe('5.00 %');
    // Nothing serves the window's icon scheme in a plain browser: the image goes, its room stays.
    await expect.poll(() => editor.locator('span.app-icon').count()).toBe(1);

    await editor.locator('.twisty').click();
    await expect
      .poll(() => outline(page))
      .toEqual([
        'Firefox',
        'Text Editor',
        '  gnome-text-editor',
        '  editor-helper',
        'Services',
        'Other processes',
      ]);
    // By CPU, largest first: the editor's 5 % above Firefox's 2 %, and within it the helper.
    await page.locator('thead th').nth(6).click();
    await page.locator('thead th').nth(6).click();
    await expect
      .poll(() => outline(page))
      .toEqual([
        'Text Editor',
        '  editor-helper',
        '  gnome-text-editor',
        'Firefox',
        'Services',
        'Other processes',
      ]);

    // Another page and back: still the Apps view, the editor still open.
    await page.locator('nav [data-page="Sensors"]').click();
    await page.locator('nav [data-page="Proc"]').click();
    await expect.poll(() => outline(page)).toHaveLength(6);

    // Back to the list: the groups are asked no more.
    await page.locator('[data-view="list"]').click();
    await expect.poll(() => outline(page)).toHaveLength(ROWS.length);
    const asked = native.callsOf('get_process_groups').length;
    const refreshes = native.callsOf('get_processes').length;
    await native.waitForCalls('get_processes', refreshes + 3);
    expect(native.callsOf('get_process_groups')).toHaveLength(asked);
  });

  it('a search shows the matching processes with their app', async () => {
    const { page } = await openPage();
    await page.locator('[data-view="apps"]').click();
    await page.locator('[data-role="search-toggle"]').click();
    await page.locator('[data-role="search-box"]').fill('helper');
    await expect.poll(() => outline(page)).toEqual(['Text Editor', '  editor-helper']);
    // The app only places the match: it is no match itself, and is drawn as context.
    expect(await appRow(page, 'Text Editor').getAttribute('class')).toContain('context');
    // A group row is never found by what only the page keeps in it (its key, its pids).
    await page.locator('[data-role="search-box"]').fill('group');
    await expect.poll(() => page.locator('[data-empty="search"]').count()).toBe(1);
    await page.locator('[data-role="search-box"]').fill('2051');
    await expect.poll(() => outline(page)).toEqual(['Text Editor', '  editor-helper']);
    await page.locator('[data-role="search-box"]').fill('cpu>=1');
    await expect
      .poll(() => outline(page))
      .toEqual(['Firefox', '  firefox', 'Text Editor', '  gnome-text-editor', '  editor-helper']);
  });

  it('an app row selects without a kill bar; a process row under it acts as in the list', async () => {
    const { page } = await openPage();
    await page.locator('[data-view="apps"]').click();
    const editor = appRow(page, 'Text Editor');
    await editor.click();
    expect(await editor.getAttribute('aria-selected')).toBe('true');
    expect(await page.locator('[data-role="kill-bar"]').count()).toBe(0);
    await page.keyboard.press('ArrowRight'); // opens the selected app
    await expect.poll(() => outline(page)).toContain('  editor-helper');
    await page.locator('tbody tr.row', { hasText: 'editor-helper' }).click();
    await expect
      .poll(() => page.locator('[data-role="kill-bar"]').textContent())
      .toContain('editor-helper (2051)');
  });
});

describe('an app row’s menu', () => {
  it('ends or kills every process of the app, only after a confirmation naming it', async () => {
    const { page, native } = await openPage();
    await page.locator('[data-view="apps"]').click();
    const editor = appRow(page, 'Text Editor');
    await editor.click({ button: 'right' });
    const menu = page.locator('[data-role="app-menu"]');
    expect(await menu.getAttribute('aria-label')).toBe('App actions: Text Editor · processes: 2');
    expect(await menu.locator('[role="menuitem"]').allTextContents()).toEqual([
      'End all processes',
      'Kill all processes',
    ]);

    // End, then Cancel: nothing is sent.
    await menu.locator('[data-action="term"]').click();
    const dialog = page.locator('[data-role="confirm-signal"]');
    expect(await dialog.locator('p').textContent()).toBe(
      'End all processes of “Text Editor” (2)? Each is asked to quit; unsaved work may be lost.',
    );
    expect(await page.evaluate(() => document.activeElement?.getAttribute('data-role'))).toBe(
      'cancel',
    );
    await dialog.locator('[data-role="cancel"]').click();
    await expect.poll(() => dialog.count()).toBe(0);
    expect(native.callsOf('signal_process')).toHaveLength(0);

    // Escape closes it too; then Kill, confirmed: one signal per process, each with its start.
    await editor.click({ button: 'right' });
    await menu.locator('[data-action="kill"]').click();
    await page.keyboard.press('Escape');
    await expect.poll(() => dialog.count()).toBe(0);
    expect(native.callsOf('signal_process')).toHaveLength(0);
    await editor.click({ button: 'right' });
    await menu.locator('[data-action="kill"]').click();
    expect(await dialog.locator('p').textContent()).toContain('“Text Editor” (2)');
    await dialog.locator('[data-role="confirm"]').click();
    const sent = await native.waitForCalls('signal_process', 2);
    expect(sent.map((c) => c.args)).toEqual([
      { pid: '2044', signal: 'kill', start_ticks: 204400 },
      { pid: '2051', signal: 'kill', start_ticks: 205100 },
    ]);
  });

  it('Delete on an app row asks to end it; the services have no menu', async () => {
    const { page, native } = await openPage();
    await page.locator('[data-view="apps"]').click();
    await appRow(page, 'Firefox').click();
    await page.keyboard.press('Delete');
    const dialog = page.locator('[data-role="confirm-signal"]');
    expect(await dialog.locator('p').textContent()).toContain('“Firefox” (1)');
    await dialog.locator('[data-role="confirm"]').click();
    const [sent] = await native.waitForCalls('signal_process', 1);
    expect(sent.args).toEqual({ pid: '3100', signal: 'term', start_ticks: 310000 });

    await page.locator('tbody tr.row[data-group="services"]').click({ button: 'right' });
    expect(await page.locator('[data-role="app-menu"], [data-role="process-menu"]').count()).toBe(
      0,
    );
  });
});

describe('the graphics-card columns', () => {
  const GPU = [
    {
      pid: 2044,
      card: 'AMD Radeon RX 6600',
      busy: 37.5,
      engines: { gfx: 37.5 },
      memory: 268435456,
    },
    { pid: 2051, card: 'AMD Radeon RX 6600', busy: null, engines: {}, memory: null },
  ];

  it('shows each process’s use, empty where there is none, and sums it in the Apps view', async () => {
    const { page } = await openPage(['name', 'gpu_usage', 'gpu_memory'], {
      get_gpu_processes: () => GPU,
    });
    await expect
      .poll(() => page.locator('thead th').allTextContents())
      .toEqual(['Name', 'GPU', 'GPU Memory']);
    const cells = (name: string) =>
      page.locator('tbody tr.row', { hasText: name }).locator('td').allTextContents();
    await expect
      .poll(() => cells('gnome-text-editor'))
      .toEqual(['gnome-text-editor', '37.50 %', '256.00 Mb']);
    expect(await cells('editor-helper')).toEqual(['editor-helper', '', '']);
    await page.locator('[data-view="apps"]').click();
    await expect
      .poll(() => appRow(page, 'Text Editor').locator('td').allTextContents())
      .toEqual(['Text Editor2', '37.50 %', '256.00 Mb']);
  });

  it('are not asked for while no GPU column and no Apps view shows', async () => {
    const { native } = await openPage();
    await native.waitForCalls('get_processes', 4);
    expect(native.callsOf('get_gpu_processes')).toHaveLength(0);
  });
});
