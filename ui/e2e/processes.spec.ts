import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { startBrowser, type BrowserEnv } from './browser';
import { configWith } from './configs';
import { fail, type Handler } from './fakeNative';
import { LANGUAGE_CODES, tables } from '../src/i18n';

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
// The pid cells of the selected rows (the PID column is the second).
const selectedPids = (page: Page) =>
  page
    .locator('tbody tr[aria-selected="true"] td:nth-child(2)')
    .evaluateAll((tds) => tds.map((td) => td.textContent));
const killButtons = (page: Page) => page.getByRole('button', { name: 'Kill Process' }).count();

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

  it('keeps the selection on the process when a refresh swaps it with its neighbour', async () => {
    let rows = ROWS;
    const { page, native } = await openPage({
      get_processes: () => rows,
      kill_process: () => null,
    });
    await page.locator('tbody tr.row').nth(1).click(); // pid 10, second by memory
    expect(await selectedRows(page)).toEqual(['3']); // header is row 1
    // bash grows past systemd: the two rows trade places, and pid 9 is now where pid 10 was.
    const grown = row('10', 'bash', 'alice', '20.00 Mb', '0.50');
    rows = [grown, ...ROWS.slice(1)];
    await expect.poll(() => column(page, 2)).toEqual(['10', '9', '100', '2']);
    expect(await selectedRows(page)).toEqual(['2']);
    expect(await selectedPids(page)).toEqual(['10']);
    // The selected row is unshaded and takes the selection colour: #2d2d2d lightened by 0.15.
    const first = page.locator('tbody tr.row').nth(0);
    expect(await first.evaluate((tr) => getComputedStyle(tr).backgroundColor)).toBe(
      'rgb(83, 83, 83)',
    );
    // The button ends the selected process, with its row as the last answer had it.
    await page.getByRole('button', { name: 'Kill Process' }).click();
    const [call] = await native.waitForCalls('kill_process', 1);
    expect(call.args).toEqual({ process: grown });

    await first.click(); // clicking it again ends the selection and the kill bar goes
    expect(await selectedRows(page)).toEqual([]);
    expect(await killButtons(page)).toBe(0);
  });

  it('ends the selection when the process leaves the list, and it does not come back with it', async () => {
    let rows = ROWS;
    const { page, native } = await openPage({ get_processes: () => rows });
    await page.locator('tbody tr.row').nth(2).click(); // pid 100
    expect(await selectedPids(page)).toEqual(['100']);
    rows = ROWS.filter((r) => r.pid !== '100');
    await expect.poll(() => column(page, 2)).toEqual(['9', '10', '2']);
    expect(await selectedRows(page)).toEqual([]);
    expect(await killButtons(page)).toBe(0);
    rows = ROWS;
    const seen = native.callsOf('get_processes').length;
    await native.waitForCalls('get_processes', seen + 2, 10000);
    await expect.poll(() => column(page, 2)).toEqual(['9', '10', '100', '2']);
    expect(await selectedRows(page)).toEqual([]);
  });

  it("sends kill_process with the selected process's row and logs it", async () => {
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

  it('keeps the selection through a failing kill and a new sort; a filter that hides it ends it', async () => {
    const { page, native, consoleLines } = await openPage({
      get_processes: () => ROWS,
      kill_process: fail('No process found with PID 9'),
    });
    await page.locator('tbody tr.row').nth(0).click(); // pid 9
    await page.getByRole('button', { name: 'Kill Process' }).click();
    await expect
      .poll(() => consoleLines)
      .toContain('error: Failed to kill process: No process found with PID 9');
    expect(await selectedRows(page)).toEqual(['2']); // the selection stays

    await page.locator('thead th').nth(1).click(); // PID ascending: 2, 9, 10, 100
    expect(await selectedRows(page)).toEqual(['3']);
    expect(await selectedPids(page)).toEqual(['9']);

    await page.locator('[data-role="search-toggle"]').click();
    await page.locator('[data-role="search-box"]').fill('root'); // keeps pid 9
    await expect.poll(() => column(page, 2)).toEqual(['2', '9']);
    expect(await selectedPids(page)).toEqual(['9']);
    await page.locator('[data-role="search-box"]').fill('bash'); // hides it
    await expect.poll(() => column(page, 2)).toEqual(['10']);
    expect(await selectedRows(page)).toEqual([]);
    expect(await killButtons(page)).toBe(0);
    await page.locator('[data-role="search-box"]').fill('');
    await expect.poll(() => column(page, 2)).toEqual(['2', '9', '10', '100']);
    expect(await selectedRows(page)).toEqual([]);
    expect(native.callsOf('kill_process')).toHaveLength(1);
  });

  // The narrowest window, every language: the bar names its process, a long name gives way with
  // an ellipsis, and the pid and the button stay whole inside the window.
  it.each(LANGUAGE_CODES)(
    'names the selected process in the kill button (%s, 640 × 480)',
    async (language) => {
      const long = 'a-process-name-far-too-long-for-the-kill-bar-'.repeat(4);
      const { page } = await env.open(
        {
          handlers: {
            get_configs: () => configWith({ language }),
            get_processes: () => [row('4242', long, 'alice', '1 Mb', '0.00'), ...ROWS.slice(1)],
          },
        },
        { width: 640, height: 480 },
      );
      await page.locator('tbody tr.row[data-pid="4242"]').click();
      const button = page.locator('[data-role="kill-process"]');
      const text = `${tables[language]['proc.kill_process']} · ${long} (4242)`;
      expect(await button.textContent()).toBe(text);
      expect(await button.getAttribute('title')).toBe(text);
      const fit = await button.evaluate((b) => {
        const name = b.querySelector<HTMLElement>('[data-role="kill-name"]')!;
        const pid = b.lastElementChild!.getBoundingClientRect();
        const box = b.getBoundingClientRect();
        return {
          nameCut: name.scrollWidth > name.clientWidth,
          ellipsis: getComputedStyle(name).textOverflow,
          pidInside: pid.left >= box.left && pid.right <= box.right,
          buttonInWindow: box.left >= 0 && box.right <= window.innerWidth,
          buttonWhole: b.scrollWidth <= b.clientWidth,
        };
      });
      expect(fit).toEqual({
        nameCut: true,
        ellipsis: 'ellipsis',
        pidInside: true,
        buttonInWindow: true,
        buttonWhole: true,
      });
    },
  );
});
