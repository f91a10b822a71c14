// The page from the keyboard, in Chromium against the fake native side: the Tab order and its
// focus rings, the search shortcuts, and the names of the icon-only buttons.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { startBrowser, type BrowserEnv } from './browser';
import { configWith } from './configs';

let env: BrowserEnv;
beforeAll(async () => {
  env = await startBrowser();
});
afterAll(async () => {
  await env?.close();
});

const row = (pid: string, name: string) => ({
  pid,
  name,
  ppid: '1',
  state: 'Sleeping',
  user: 'root',
  memory: '12.00 MB',
  cpu_usage: '0.00',
  read_disk_usage: '0.00 B',
  write_disk_usage: '0.00 B',
  read_disk_speed: '0.00 B/s',
  write_disk_speed: '0.00 B/s',
});

const machine = {
  get_configs: () => configWith(),
  get_processes: () => [row('1', 'init'), row('42', 'firefox')],
  get_total_usages: () => null,
  get_sensors: () => [],
  get_batteries: () => [],
};

// What has the focus after a Tab, and whether a ring shows for it: its own outline, or for a
// column checkbox (drawn by the page) the outline of the box beside it.
async function tab(page: Page) {
  await page.keyboard.press('Tab');
  return page.evaluate(() => {
    const e = document.activeElement as HTMLElement;
    const ringed = (x: Element | null) =>
      x !== null &&
      getComputedStyle(x).outlineStyle !== 'none' &&
      getComputedStyle(x).outlineWidth !== '0px';
    const box = e.matches('input[type="checkbox"]') ? e.nextElementSibling : e;
    const what =
      e.dataset.page ??
      e.dataset.role ??
      e.dataset.setting ??
      e.closest<HTMLElement>('[data-column]')?.dataset.column ??
      (e.id || (e.dataset.reset !== undefined ? 'reset' : e.tagName));
    return { what, ring: ringed(box) };
  });
}

describe('the keyboard', () => {
  it('reaches every control of the bar and the settings page in order, each with a ring', async () => {
    const { page } = await env.open({ handlers: machine }, { width: 1280, height: 800 });
    await page.locator('[data-role="search-toggle"]').waitFor();
    const bar = [];
    for (let i = 0; i < 6; i++) bar.push(await tab(page));
    expect(bar.map((f) => f.what)).toEqual([
      'Config',
      'Proc',
      'Performance',
      'Sensors',
      'Disks',
      'search-toggle',
    ]);
    expect(bar.filter((f) => !f.ring)).toEqual([]);

    await page.locator('nav [data-page="Config"]').click();
    await page.locator('[data-card="navbar"]').waitFor();
    await page.locator('nav [data-page="Config"]').focus();
    const stops = [];
    // Up to the last control of the last card.
    while (stops.length < 100 && stops.at(-1)?.what !== 'navbar_search_foreground_color') {
      stops.push(await tab(page));
    }
    const names = stops.map((f) => f.what);
    expect(names.slice(0, 8)).toEqual([
      'Proc',
      'Performance',
      'Sensors',
      'Disks',
      'reset',
      'language-select',
      'processes_update_time',
      'processes_body_background_color',
    ]);
    // The column checkboxes follow the processes card's colours, in their two columns.
    const columns = names.slice(names.indexOf('processes_head_color') + 1).slice(0, 11);
    expect(columns).toEqual([
      'user',
      'pid',
      'ppid',
      'name',
      'state',
      'memory',
      'cpu_usage',
      'read_disk_usage',
      'write_disk_usage',
      'read_disk_speed',
      'write_disk_speed',
    ]);
    expect(names).toContain('heatbar_color_ten');
    // Four page buttons, reset, language, then 18 + 10 + 8 + 10 + 10 + 5 controls in the cards.
    expect(names).toHaveLength(67);
    expect(stops.filter((f) => !f.ring)).toEqual([]);

    // Space ticks a focused checkbox.
    await page.locator('[data-column="read_disk_usage"] input').focus();
    await page.keyboard.press('Space');
    expect(await page.locator('[data-column="read_disk_usage"] input').isChecked()).toBe(true);
  });

  it('opens the search with Ctrl+F from any page and closes and clears it with Escape', async () => {
    const { page } = await env.open({ handlers: machine });
    await page.locator('nav [data-page="Sensors"]').click();
    await page.locator('[data-page-content="sensors"]').waitFor();
    await page.keyboard.press('Control+f');
    const box = page.locator('[data-role="search-box"]');
    await expect.poll(() => box.evaluate((e) => e === document.activeElement)).toBe(true);
    expect(await page.locator('main').getAttribute('data-current-page')).toBe('Proc');

    await page.keyboard.type('fire');
    await expect.poll(() => page.locator('tbody tr.row').count()).toBe(1);
    await page.keyboard.type('zzz');
    await expect
      .poll(() => page.locator('[data-empty="search"]').textContent())
      .toBe('No process matches the search.');

    await page.keyboard.press('Escape');
    expect(await box.count()).toBe(0);
    await expect.poll(() => page.locator('tbody tr.row').count()).toBe(2);
    expect(await page.locator('[data-empty="search"]').count()).toBe(0);
    expect(
      await page
        .locator('[data-role="search-toggle"]')
        .evaluate((e) => e === document.activeElement),
    ).toBe(true);

    // Ctrl+F again: the box opens empty and focused; Alt+2 still switches pages from within it.
    await page.keyboard.press('Control+f');
    await expect.poll(() => box.evaluate((e) => e === document.activeElement)).toBe(true);
    expect(await box.inputValue()).toBe('');
    await page.keyboard.press('Alt+2');
    await expect
      .poll(() => page.locator('main').getAttribute('data-current-page'))
      .toBe('Performance');
  });

  it('names the icon-only buttons, in the page language', async () => {
    const { page } = await env.open({
      handlers: { ...machine, get_configs: () => configWith({ language: 'de' }) },
    });
    const toggle = page.locator('[data-role="search-toggle"]');
    await expect.poll(() => toggle.getAttribute('aria-label')).toBe('Prozesse suchen');
    expect(await toggle.getAttribute('title')).toBe('Prozesse suchen');
    const settings = page.locator('nav [data-page="Config"]');
    expect(await settings.getAttribute('aria-label')).toBe('Einstellungen');
    expect(await settings.getAttribute('title')).toBe('Einstellungen');
  });

  // New processes can push the selected row out of view: the keyboard's menu brings it back and
  // opens beside it, not somewhere away from any row.
  it.each(['Shift+F10', 'ContextMenu'])(
    '%s scrolls the selected row into view and opens the menu beside it',
    async (key) => {
      const many = Array.from({ length: 300 }, (_, i) => row(String(1000 + i), `worker-${i}`));
      const { page } = await env.open({
        handlers: { ...machine, get_processes: () => many },
      });
      await page.locator('tbody tr.row[data-pid="1000"]').click();
      // Scrolled far down, the selected row is not even drawn.
      await page.locator('main').evaluate((el) => {
        const area = el.querySelector('table')!.closest<HTMLElement>('div')!;
        let s: HTMLElement | null = area;
        while (s && s.scrollHeight <= s.clientHeight) s = s.parentElement;
        s!.scrollTop = s!.scrollHeight;
      });
      await expect.poll(() => page.locator('tbody tr.row[data-pid="1000"]').count()).toBe(0);
      await page.locator('[role="grid"]').focus();
      await page.keyboard.press(key);
      await page.locator('[data-role="process-menu"]').waitFor();
      const where = await page.evaluate(() => {
        const tr = document.querySelector('tbody tr.row[data-pid="1000"]')!.getBoundingClientRect();
        const head = document.querySelector('thead th')!.getBoundingClientRect();
        const bar = document.querySelector('[data-role="kill-bar"]')!.getBoundingClientRect();
        const menu = document.querySelector('[data-role="process-menu"]')!.getBoundingClientRect();
        return {
          rowInView: tr.top >= head.bottom - 1 && tr.bottom <= bar.top + 1,
          // Just under the row, or just above it when there is no room below.
          beside: Math.abs(menu.top - tr.bottom) <= 2 || Math.abs(menu.bottom - tr.top) <= 2,
        };
      });
      expect(where).toEqual({ rowInView: true, beside: true });
    },
  );
});
