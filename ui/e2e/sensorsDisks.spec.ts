// The sensors and disks pages in Chromium against the fake native side.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { startBrowser, type BrowserEnv } from './browser';
import { configWith } from './configs';
import { fail } from './fakeNative';

let env: BrowserEnv;
beforeAll(async () => {
  env = await startBrowser();
});
afterAll(async () => {
  await env?.close();
});

// A quick period keeps the tests short.
const configs = () => configWith({ sensors_update_time: 200, disks_update_time: 200 });

const battery = (percentage: number, changes: Record<string, unknown> = {}) => ({
  model: 'DELL 5XJ28',
  state: 'Discharging',
  cycle_count: 0,
  energy: 41,
  time_to_full: null,
  technology: 'LithiumIon',
  time_to_empty: 90,
  temperature: null,
  state_of_health: 97,
  percentage,
  ...changes,
});

const sensor = (name: string, value: number, critical: number | null = 100) => ({
  name,
  value,
  critical,
});

const chips = [
  { index: 0, name: 'acpitz', sensors: [sensor('temp1', 27.8)] },
  { index: 1, name: 'nvme', sensors: [] },
  {
    index: 2,
    name: 'coretemp',
    sensors: [sensor('Package id 0', 45), sensor('Core 0', 105), sensor('Core 1', -2)],
  },
];

const boxTitles = (page: Page) =>
  page.locator('[data-box] h2').evaluateAll((els) => els.map((e) => e.textContent));

describe('the sensors page', () => {
  it('shows two batteries as Battery 1 and Battery 2 in one box ahead of the chips', async () => {
    const { page } = await env.open({
      handlers: {
        get_configs: configs,
        get_sensors: () => chips,
        get_batteries: () => [
          battery(100),
          battery(50, { cycle_count: 3, time_to_empty: null, time_to_full: 45 }),
        ],
      },
    });
    await page.locator('nav [data-page="Sensors"]').click();
    await expect
      .poll(() => boxTitles(page))
      .toEqual(['Battery 1', 'Battery 2', 'coretemp', 'acpitz']);
    expect(await page.locator('[data-box="battery"]').count()).toBe(1);
    expect(await page.locator('[data-box]').first().getAttribute('data-box')).toBe('battery');

    const lines = (n: number) =>
      page.locator(`[data-battery="${n}"] li`).evaluateAll((els) => els.map((e) => e.textContent));
    expect(await lines(1)).toEqual([
      'Percentage: 100%',
      'Model: DELL 5XJ28',
      'State: Discharging',
      'Energy: 41 Wh',
      'Technology: LithiumIon',
      'Time to Empty: 90 minutes',
      'State of Health: 97%',
    ]);
    expect(await lines(2)).toContain('Time to Full: 45 minutes');
    expect(await lines(2)).toContain('Cycle Count: 3');

    // Full: the fill stops 6 pixels under the inner top edge of the 200-pixel inner body.
    // The first rise takes two seconds of the page's clock: wait for where it ends, not for the
    // two seconds, which a busy machine may stretch.
    const fillGeometry = async () => {
      const fill = await page.locator('[data-battery="1"] [data-battery-fill]').boundingBox();
      const body = await page.locator('[data-battery="1"] [data-battery-body]').boundingBox();
      return (
        fill && body && { top: Math.round(fill.y - (body.y + 10)), height: Math.round(fill.height) }
      );
    };
    await expect.poll(fillGeometry).toEqual({ top: 6, height: 188 });
  });

  it('draws each reading with two decimals and its heat bar', async () => {
    const { page } = await env.open({
      handlers: { get_configs: configs, get_sensors: () => chips, get_batteries: () => [] },
    });
    await page.locator('nav [data-page="Sensors"]').click();
    const rows = page.locator('[data-box="chip"] li');
    await expect.poll(() => rows.count()).toBe(4);
    expect(await boxTitles(page)).toEqual(['coretemp', 'acpitz']);
    const bar = async (name: string) =>
      page.locator(`li[data-sensor="${name}"]`).evaluate((li) => ({
        text: li.querySelector('span')?.textContent,
        bands: [...li.querySelectorAll('[data-band]')].map((s) => [
          Math.round((s.getBoundingClientRect().width / 100) * 1000) / 10,
          getComputedStyle(s).backgroundColor,
        ]),
      }));
    const package0 = await bar('Package id 0');
    expect(package0.text).toBe('Package id 0: 45.00°C');
    expect(package0.bands.map(([w]) => w)).toEqual([10, 10, 10, 10, 5]);
    expect(package0.bands[4][1]).toBe('rgb(204, 255, 0)'); // heatbar_color_five
    expect((await bar('Core 0')).bands.length).toBe(10);
    expect(await bar('Core 1')).toEqual({ text: 'Core 1: -2.00°C', bands: [] });
  });

  it('logs a failed battery poll with its own text and keeps the battery box', async () => {
    const { page, native, consoleLines } = await env.open({
      handlers: { get_configs: configs, get_sensors: () => [], get_batteries: () => [battery(80)] },
    });
    await page.locator('nav [data-page="Sensors"]').click();
    await expect.poll(() => boxTitles(page)).toEqual(['Battery 1']);
    native.set('get_batteries', fail('power supply gone'));
    native.set('get_sensors', fail('hwmon gone'));
    await expect
      .poll(() => consoleLines)
      .toEqual(
        expect.arrayContaining([
          'error: Error fetching battery data: power supply gone',
          'error: Error fetching data: hwmon gone',
        ]),
      );
    expect(await boxTitles(page)).toEqual(['Battery 1']);
  });
});

const partition = (name: string, changes: Record<string, unknown> = {}) => ({
  name,
  size: 100_200_000_000,
  available_space: 60_000_000_000,
  total_space: 100_000_000_000,
  used_space: 40_000_000_000,
  file_system: 'ext4',
  mount_point: '/',
  ...changes,
});

const disks = [
  {
    name: 'nvme0n1',
    size: 500_107_862_016,
    partitions: [
      partition('nvme0n1p1'),
      partition('nvme0n1p2', {
        used_space: null,
        total_space: null,
        file_system: null,
        mount_point: null,
        size: 1_500_000,
      }),
    ],
    read_speed: '0.0',
    write_speed: '0.0',
    total_read: 0,
    total_write: 0,
  },
  {
    name: 'sda',
    size: 2_000_000_000_000,
    partitions: [],
    read_speed: '0.0',
    write_speed: '0.0',
    total_read: 0,
    total_write: 0,
  },
];

const pageText = (page: Page) => page.locator('[data-page-content="disks"]').innerText();

describe('the disks page', () => {
  it('shows each disk with its size and a bar per partition', async () => {
    const { page } = await env.open({ handlers: { get_configs: configs, get_disks: () => disks } });
    await page.locator('nav [data-page="Disks"]').click();
    const box = page.locator('[data-disk="nvme0n1"]');
    await expect.poll(() => box.count()).toBe(1);
    expect(await box.locator('p').textContent()).toBe('Size: 500.11 GB');
    const items = (name: string) =>
      page
        .locator(`[data-partition="${name}"] [data-item]`)
        .evaluateAll((els) => els.map((e) => e.textContent));
    expect(await items('nvme0n1p1')).toEqual(['nvme0n1p1', '/', 'ext4', '40 GB / 100 GB']);
    expect(await items('nvme0n1p2')).toEqual(['nvme0n1p2', '1.5 MB']);
    expect(await page.locator('[data-partition="nvme0n1p2"] [data-fill]').count()).toBe(0);
    // The first growth takes one second: wait for where it ends.
    const ratio = () =>
      page
        .locator('[data-partition="nvme0n1p1"]')
        .evaluate(
          (bar) =>
            bar.querySelector('[data-fill]')!.getBoundingClientRect().width /
            bar.getBoundingClientRect().width,
        );
    await expect.poll(ratio).toBeCloseTo(0.4, 2);
  });

  it('shows "Loading..." after a failed poll until the next answer', async () => {
    const { page, native, consoleLines } = await env.open({
      handlers: { get_configs: configs, get_disks: () => disks },
    });
    await page.locator('nav [data-page="Disks"]').click();
    await expect.poll(() => page.locator('[data-disk]').count()).toBe(2);
    native.set('get_disks', fail('Failed to open /proc/partitions.'));
    await expect.poll(() => pageText(page)).toBe('Loading...');
    expect(consoleLines).toContain('error: Error fetching data: Failed to open /proc/partitions.');
    native.set('get_disks', () => disks);
    await expect.poll(() => page.locator('[data-disk]').count()).toBe(2);
  });

  it.each([
    [500, 2],
    [800, 1],
  ])('puts boxes %s pixels high %s to a row', async (height, perRow) => {
    const { page } = await env.open(
      { handlers: { get_configs: configs, get_disks: () => disks } },
      { width: 800, height },
    );
    await page.locator('nav [data-page="Disks"]').click();
    await expect.poll(() => page.locator('[data-disk]').count()).toBe(2);
    const tops = await page
      .locator('[data-disk]')
      .evaluateAll((els) => els.map((e) => e.getBoundingClientRect().top));
    expect(new Set(tops).size).toBe(3 - perRow);
  });
});
