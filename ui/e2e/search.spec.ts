// The process search in the browser: words the filter leaves out are marked in the box with
// their reason on hover, and a query still being typed does not end the selection.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { startBrowser, type BrowserEnv } from './browser';
import { configWith } from './configs';
import { en } from '../src/i18n/en';

let env: BrowserEnv;
beforeAll(async () => {
  env = await startBrowser();
});
afterAll(async () => {
  await env?.close();
});

const row = (pid: string, name: string, user: string, cpu: string) => ({
  pid,
  name,
  ppid: '1',
  state: 'Sleeping',
  user,
  memory: '4.5 Mb',
  cpu_usage: cpu,
});
const ROWS = [
  row('10', 'bash', 'alice', '0.50'),
  row('9', 'systemd', 'root', '1.00'),
  row('100', 'Xorg', 'bob', '12.50'),
  row('2', 'kthreadd', 'root', '0.00'),
];

async function openSearch() {
  const opened = await env.open({
    handlers: {
      get_configs: () => configWith({ processes_update_time: 200 }),
      get_processes: () => ROWS,
      get_total_usages: () => ({ memory: '37.5', cpu: '12', processes: '4' }),
    },
  });
  const { page } = opened;
  await page.locator('tbody tr.row').first().waitFor();
  await page.locator('[data-role="search-toggle"]').click();
  return { ...opened, box: page.locator('[data-role="search-box"]') };
}

const pids = (page: Page) =>
  page
    .locator('tbody tr.row td:nth-child(2)')
    .evaluateAll((cells) => cells.map((c) => c.textContent));
const selectedPids = (page: Page) =>
  page
    .locator('tbody tr[aria-selected="true"] td:nth-child(2)')
    .evaluateAll((tds) => tds.map((td) => td.textContent));
const marks = (page: Page) => page.locator('[data-role="search-marks"] .mark');

async function rect(page: Page, selector: string) {
  const box = await page.locator(selector).first().boundingBox();
  if (!box) throw new Error(`${selector} is not drawn`);
  return box;
}

describe('process search box', () => {
  it('filters by the valid words and marks the others with their reason', async () => {
    const { page, box } = await openSearch();
    await box.fill('root cpu>-1');
    await expect.poll(() => pids(page)).toEqual(['9', '2']);
    expect(await marks(page).allTextContents()).toEqual(['cpu>-1']);
    expect(await box.getAttribute('aria-invalid')).toBe('true');
    const reason = en['navbar.search.needs_decimal'].replaceAll('{{field}}', 'cpu');
    expect(
      await box.evaluate(
        (el) => document.getElementById(el.getAttribute('aria-describedby')!)?.textContent,
      ),
    ).toBe(`cpu>-1: ${reason}`);

    // The line is drawn under the word, past "root ", inside the box.
    const field = await rect(page, '[data-role="search-box"]');
    const mark = await rect(page, '[data-role="search-marks"] .mark');
    expect(mark.x).toBeGreaterThan(field.x + 20);
    expect(mark.x + mark.width).toBeLessThanOrEqual(field.x + field.width);
    expect(await marks(page).evaluate((el) => getComputedStyle(el, '::after').visibility)).toBe(
      'visible',
    );

    // Over the marked word the tooltip gives the reason; elsewhere the query words.
    await page.mouse.move(mark.x + mark.width / 2, field.y + field.height / 2);
    await expect.poll(() => box.getAttribute('title')).toBe(reason);
    await page.mouse.move(field.x + 6, field.y + field.height / 2);
    await expect.poll(() => box.getAttribute('title')).toBe(en['navbar.search.syntax']);

    await box.fill('root cpu>0.5 mem<5MiB');
    await expect.poll(() => pids(page)).toEqual(['9']);
    expect(await marks(page).count()).toBe(0);
    expect(await box.getAttribute('aria-invalid')).toBeNull();
  });

  it('keeps the mark under its word when the text scrolls in the box', async () => {
    const { page, box } = await openSearch();
    await box.fill(`${'a'.repeat(40)} pid>x`);
    await expect.poll(() => marks(page).count()).toBe(1);
    const field = await rect(page, '[data-role="search-box"]');
    await expect
      .poll(async () => {
        const mark = await rect(page, '[data-role="search-marks"] .mark');
        return mark.x > field.x && mark.x + mark.width <= field.x + field.width + 1;
      })
      .toBe(true);
  });

  it('keeps the selection through a half-typed query; a complete one that leaves it out ends it', async () => {
    const { page, box } = await openSearch();
    await page.locator('tbody tr.row', { hasText: 'systemd' }).click();
    expect(await selectedPids(page)).toEqual(['9']);
    // On the way to cpu>0 the words match nothing, then are no query yet: the process is hidden
    // but still selected once the query is whole.
    for (const [partial, shown] of [
      ['c', ['10']],
      ['cp', []],
      ['cpu', []],
      ['cpu>', ['10', '9', '100', '2']],
      ['cpu>0', ['10', '9', '100']],
    ] as const) {
      await box.fill(partial);
      await expect.poll(() => pids(page), { message: partial }).toEqual(shown);
    }
    expect(await selectedPids(page)).toEqual(['9']);
    await box.fill('cpu>1.5');
    await expect.poll(() => pids(page)).toEqual(['100']);
    expect(await selectedPids(page)).toEqual([]);
    await box.fill('');
    await expect.poll(() => pids(page)).toHaveLength(4);
    expect(await selectedPids(page)).toEqual([]);
  });
});
