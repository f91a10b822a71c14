import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { startBrowser, type BrowserEnv } from './browser';
import { configWith } from './configs';
import { fail, type Handler } from './fakeNative';

let env: BrowserEnv;
beforeAll(async () => {
  env = await startBrowser();
});
afterAll(async () => {
  await env?.close();
});

type Row = Record<string, string | null>;

// A process row as `get_processes` sends it: every key, in the native order.
function row(
  pid: string,
  name: string,
  user: string,
  memory: string | null,
  cpu: string | null,
): Row {
  return {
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
  };
}

const ROWS: Row[] = [
  row('10', 'bash', 'alice', '4.5 Mb', '0.50'),
  row('9', 'systemd', 'root', '12.00 Mb', '1.00'),
  row('100', 'Xorg', 'bob', '900 Kb', '12.50'),
  row('2', 'kthreadd', 'root', null, null),
];

// A fast refresh, so the tests see several polls.
const config = configWith({ processes_update_time: 200 });

async function openPage(handlers: Record<string, Handler>) {
  const opened = await env.open({
    handlers: {
      get_configs: () => config,
      get_total_usages: () => ({ memory: '37.5', cpu: '12', processes: '4' }),
      ...handlers,
    },
  });
  await opened.page.locator('tbody tr.row').first().waitFor();
  return opened;
}

const column = (page: Page, index: number) =>
  page
    .locator(`tbody tr.row td:nth-child(${index})`)
    .evaluateAll((cells) => cells.map((c) => c.textContent));
const headers = (page: Page) =>
  page.locator('thead th').evaluateAll((ths) => ths.map((th) => th.textContent));
const selectedRows = (page: Page) =>
  page
    .locator('tbody tr[aria-selected="true"]')
    .evaluateAll((trs) => trs.map((tr) => tr.getAttribute('aria-rowindex')));

describe('processes table', () => {
  it('shows the spinner until rows arrive, then the columns with the totals above their headers', async () => {
    let rows: Row[] = [];
    const { page } = await env.open({
      handlers: {
        get_configs: () => config,
        get_processes: () => rows,
        get_total_usages: () => null,
      },
    });
    await page.locator('.spinner').waitFor();
    expect(await page.locator('table').count()).toBe(0);
    rows = ROWS;
    await page.locator('tbody tr.row').first().waitFor();
    expect(await page.locator('.spinner').count()).toBe(0);
    // The setting lists cpu_usage before memory; the table keeps its own order. The CPU line is
    // 0.5 + 1 + 12.5 + null = 14%; the memory line is absent while the totals are null.
    expect(await headers(page)).toEqual([
      'User',
      'PID',
      'PPID',
      'Name',
      'State',
      'Memory',
      '14%CPU Usage',
    ]);
    expect(await column(page, 7)).toEqual(['1.00 %', '0.50 %', '12.50 %', ' %']); // memory descending
  });

  it('sorts by memory descending at start and by PID numerically on header clicks', async () => {
    const { page } = await openPage({ get_processes: () => ROWS });
    await expect.poll(() => headers(page)).toContain('37.5%Memory');
    expect(await column(page, 2)).toEqual(['9', '10', '100', '2']);
    const pid = page.locator('thead th').nth(1);
    await pid.click();
    expect(await column(page, 2)).toEqual(['2', '9', '10', '100']);
    expect(await pid.getAttribute('aria-sort')).toBe('ascending');
    await pid.click();
    expect(await column(page, 2)).toEqual(['100', '10', '9', '2']);
    expect(await pid.getAttribute('aria-sort')).toBe('descending');
    await page.locator('thead th').nth(3).click(); // Name: ascending, case ignored
    expect(await column(page, 4)).toEqual(['bash', 'kthreadd', 'systemd', 'Xorg']);
    expect(await pid.getAttribute('aria-sort')).toBe('none');
  });

  it('filters by the search text over every field and shows all rows again once cleared', async () => {
    const { page } = await openPage({ get_processes: () => ROWS });
    await page.locator('[data-role="search-toggle"]').click();
    await page.locator('[data-role="search-box"]').fill('ROOT');
    await expect.poll(() => column(page, 2)).toEqual(['9', '2']);
    await page.locator('[data-role="search-box"]').fill('nul'); // kthreadd's null memory
    await expect.poll(() => column(page, 2)).toEqual(['2']);
    await page.locator('[data-role="search-toggle"]').click(); // closing clears the search
    await expect.poll(() => column(page, 2)).toEqual(['9', '10', '100', '2']);
  });

  it('keeps the selected position across a refresh, whichever process is shown there', async () => {
    let rows = ROWS;
    const { page, native } = await openPage({ get_processes: () => rows });
    await page.locator('tbody tr.row').nth(2).click();
    expect(await selectedRows(page)).toEqual(['4']); // header is row 1
    expect(await column(page, 2)).toEqual(['9', '10', '100', '2']);
    rows = [row('77', 'hog', 'carol', '1.00 Gb', '99.00'), ...ROWS];
    const seen = native.callsOf('get_processes').length;
    await native.waitForCalls('get_processes', seen + 2);
    await expect.poll(() => column(page, 2)).toEqual(['77', '9', '10', '100', '2']);
    expect(await selectedRows(page)).toEqual(['4']);
    // The selected row is unshaded and takes the selection colour: #2d2d2d lightened by 0.15.
    const third = page.locator('tbody tr.row').nth(2);
    expect(await third.evaluate((tr) => getComputedStyle(tr).backgroundColor)).toBe(
      'rgb(83, 83, 83)',
    );
    await third.click(); // clicking it again ends the selection and the kill bar goes
    expect(await selectedRows(page)).toEqual([]);
    expect(await page.getByRole('button', { name: 'Kill Process' }).count()).toBe(0);
  });

  it('sends kill_process with the row shown at the selected position and logs it', async () => {
    const { page, native, consoleLines } = await openPage({
      get_processes: () => ROWS,
      kill_process: () => null,
    });
    await page.locator('tbody tr.row').nth(1).click();
    await page.getByRole('button', { name: 'Kill Process' }).click();
    const [call] = await native.waitForCalls('kill_process', 1);
    expect(call.args).toEqual({ process: ROWS[0] }); // pid 10, second by memory
    await expect
      .poll(() => consoleLines.some((l) => l.startsWith('log: Killing process:')))
      .toBe(true);
  });

  it('logs a failing kill, and one where the filter left no row at the selected position', async () => {
    const { page, native, consoleLines } = await openPage({
      get_processes: () => ROWS,
      kill_process: fail('No process found with PID 9'),
    });
    await page.locator('tbody tr.row').nth(0).click();
    const kill = page.getByRole('button', { name: 'Kill Process' });
    await kill.click();
    await expect
      .poll(() => consoleLines)
      .toContain('error: Failed to kill process: No process found with PID 9');
    expect(await selectedRows(page)).toEqual(['2']); // the selection stays

    await page.locator('tbody tr.row').nth(3).click();
    await page.locator('[data-role="search-toggle"]').click();
    await page.locator('[data-role="search-box"]').fill('bash');
    await expect.poll(() => column(page, 2)).toEqual(['10']);
    await kill.click();
    await expect
      .poll(() => consoleLines.filter((l) => l.startsWith('error: Failed to kill process:')).length)
      .toBe(2);
    expect(native.callsOf('kill_process')).toHaveLength(1);
  });
});
