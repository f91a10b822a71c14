// The processes page's tree and query words in Chromium against the fake native side: the tree
// nests by ppid and keeps the sort among siblings, a closed node shows its subtree's sums on
// hover, the search keeps the matches with their ancestors, and the choice outlives the page.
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

const row = (
  pid: string,
  ppid: string,
  name: string,
  user: string,
  memory: string,
  cpu: string,
) => ({
  pid,
  name,
  ppid,
  state: 'Sleeping',
  user,
  memory,
  cpu_usage: cpu,
  read_disk_usage: '0.00 B',
  write_disk_usage: '0.00 B',
  read_disk_speed: '0.00 B/s',
  write_disk_speed: '0.00 B/s',
});

// systemd ─┬─ sshd ── bash ── vim
//          └─ cron
const ROWS = [
  row('1', '0', 'systemd', 'root', '12.00 Mb', '0.50'),
  row('10', '1', 'sshd', 'root', '6.00 Mb', '0.00'),
  row('11', '1', 'cron', 'root', '2.00 Mb', '0.25'),
  row('20', '10', 'bash', 'alice', '4.00 Mb', '1.00'),
  row('30', '20', 'vim', 'alice', '20.00 Mb', '7.25'),
];

async function openPage() {
  const opened = await env.open({
    handlers: {
      get_configs: () => configWith({ processes_update_time: 300 }),
      get_processes: () => ROWS,
      get_total_usages: () => ({ memory: '37.5', cpu: '12', processes: '5' }),
    },
  });
  await opened.page.locator('tbody tr.row').first().waitFor();
  return opened;
}

// Each drawn row as its name, indented two spaces a level.
const outline = (page: Page) =>
  page
    .locator('tbody tr.row')
    .evaluateAll((trs) =>
      trs.map(
        (tr) =>
          '  '.repeat(Number(tr.getAttribute('aria-level') ?? 1) - 1) +
          ((tr as HTMLTableRowElement).cells[3].textContent ?? ''),
      ),
    );

describe('the process tree', () => {
  it('nests by ppid in the sort order, closes a node with its sums on hover, and stays on', async () => {
    const { page } = await openPage();
    await page.locator('[data-view="tree"]').click();
    // Sorted by memory, largest first, on every level.
    await expect
      .poll(() => outline(page))
      .toEqual(['systemd', '  sshd', '    bash', '      vim', '  cron']);
    await page.locator('thead th').nth(3).click(); // Name, ascending
    await expect
      .poll(() => outline(page))
      .toEqual(['systemd', '  cron', '  sshd', '    bash', '      vim']);

    const sshd = page.locator('tbody tr.row', { hasText: 'sshd' });
    await sshd.locator('.twisty').click();
    await expect.poll(() => outline(page)).toEqual(['systemd', '  cron', '  sshd']);
    expect(await sshd.getAttribute('aria-selected')).toBe('false'); // the arrow does not select
    // Its own figures, and the sums of sshd, bash and vim on hover.
    expect(await sshd.locator('td').nth(5).textContent()).toBe('6.00 Mb');
    expect(await sshd.locator('td').nth(5).locator('div').getAttribute('title')).toBe(
      '6.00 Mb\nSubtree total: 30.00 Mb',
    );
    expect(await sshd.locator('td').nth(6).locator('div').getAttribute('title')).toBe(
      '0.00 %\nSubtree total: 8.25 %',
    );

    // Another page and back: still the tree, sshd still closed.
    await page.locator('nav [data-page="Sensors"]').click();
    await page.locator('nav [data-page="Proc"]').click();
    await expect.poll(() => outline(page)).toEqual(['systemd', '  sshd', '  cron']);
    await page.locator('[data-role="expand-all"]').click();
    await expect.poll(() => outline(page)).toHaveLength(5);
  });

  it('keeps the matches of a search or a query with their ancestors', async () => {
    const { page } = await openPage();
    await page.locator('[data-view="tree"]').click();
    await page.locator('[data-role="search-toggle"]').click();
    const box = page.locator('[data-role="search-box"]');
    await box.fill('vim');
    await expect.poll(() => outline(page)).toEqual(['systemd', '  sshd', '    bash', '      vim']);
    const context = await page
      .locator('tbody tr.row')
      .evaluateAll((trs) => trs.map((tr) => tr.classList.contains('context')));
    expect(context).toEqual([true, true, true, false]);
    await box.fill('user:root mem<7M');
    await expect.poll(() => outline(page)).toEqual(['systemd', '  sshd', '  cron']);
    await page.locator('[data-view="list"]').click();
    await expect.poll(() => outline(page)).toEqual(['sshd', 'cron']);
    await box.fill('cpu>=1');
    await expect.poll(() => outline(page)).toEqual(['vim', 'bash']);
  });
});
