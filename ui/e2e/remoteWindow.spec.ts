// A window on another machine, in Chromium against the fake native side: the connection's
// banner and the process details panel below it each keep their controls in reach.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import type { Connection } from '../src/contract';
import { startBrowser, type BrowserEnv } from './browser';
import { configWith } from './configs';

let env: BrowserEnv;
beforeAll(async () => {
  env = await startBrowser();
});
afterAll(async () => {
  await env?.close();
});

const connection = (state: Connection['state'], detail: string | null = null): Connection => ({
  host: 'alice@far',
  state,
  problem: state === 'lost' ? 'lost' : null,
  detail,
  install_command: null,
  remote_version: state === 'connected' ? '1.0.0' : null,
});

const sshd = {
  pid: '812',
  name: 'sshd',
  ppid: '1',
  state: 'Sleeping',
  user: 'root',
  memory: '8.00 Mb',
  cpu_usage: '0.00',
  start_ticks: 1200,
  read_disk_usage: '0.00 B',
  write_disk_usage: '0.00 B',
  read_disk_speed: '0.00 B/s',
  write_disk_speed: '0.00 B/s',
};

// Where a box lies on the page.
const box = (page: Page, selector: string) =>
  page.locator(selector).evaluate((e) => {
    const r = e.getBoundingClientRect();
    return { top: r.top, bottom: r.bottom, left: r.left, right: r.right };
  });

// Whether the element under the middle of `selector`'s box is that element or inside it.
const onTop = (page: Page, selector: string) =>
  page.locator(selector).evaluate((e) => {
    const r = e.getBoundingClientRect();
    const hit = document.elementFromPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    return hit !== null && e.contains(hit);
  });

describe('a window on another machine', () => {
  it('keeps the details panel below the banner of a lost connection, whatever its height', async () => {
    const { page, native } = await env.open({
      handlers: {
        get_configs: () => configWith({ processes_update_time: 200 }),
        get_connection: () => connection('connected'),
        get_processes: () => [sshd],
        get_total_usages: () => null,
        get_process_details: () => ({
          pid: '812',
          name: 'sshd',
          command_line: 'sshd: /usr/sbin/sshd -D',
          executable: '/usr/sbin/sshd',
          start_time: null,
          start_ticks: 1200,
          elapsed_seconds: 60,
          threads: 1,
          nice: 0,
          priority: 20,
          cgroup: null,
          unit: null,
          slice: null,
          open_files: 5,
          working_directory: '/',
        }),
      },
    });
    await page.locator('tbody tr.row[data-pid="812"] td').first().click();
    await page.keyboard.press('Enter');
    const close = '[data-role="process-details"] header button';
    await page.locator(close).waitFor();
    expect(await onTop(page, close)).toBe(true);

    // The connection drops, with ssh's words long enough to take several lines.
    const words = 'Connection to far closed by remote host. '.repeat(6);
    native.set('get_connection', () => connection('lost', words));
    const banner = '[data-connection="lost"]';
    await page.locator(banner).waitFor();
    await expect.poll(async () => (await box(page, banner)).bottom).toBeGreaterThan(80);
    await expect
      .poll(async () => (await box(page, '[data-role="process-details"]')).top)
      .toBeGreaterThanOrEqual((await box(page, banner)).bottom - 0.5);
    expect(await onTop(page, close)).toBe(true);
    // The banner's own words are not covered by the panel either.
    expect(await onTop(page, `${banner} [data-detail]`)).toBe(true);

    // Back again: the panel moves up under the navigation bar.
    native.set('get_connection', () => connection('connected'));
    await page.locator(banner).waitFor({ state: 'detached' });
    await expect.poll(async () => (await box(page, '[data-role="process-details"]')).top).toBe(30);
    await page.locator(close).click();
    await page.locator('[data-role="process-details"]').waitFor({ state: 'detached' });
  });
});
