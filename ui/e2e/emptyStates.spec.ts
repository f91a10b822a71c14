// What the page says where there is nothing to show, in Chromium against the fake native side.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startBrowser, type BrowserEnv } from './browser';
import { configWith } from './configs';
import { tables } from '../src/i18n';

let env: BrowserEnv;
beforeAll(async () => {
  env = await startBrowser();
});
afterAll(async () => {
  await env?.close();
});

const chip = { name: 'coretemp', sensors: [{ name: 'Core 0', value: 45, critical: 100 }] };

describe('empty states', () => {
  it.each([
    ['en', [], [], true],
    ['ru', [], [], true],
    // A chip with no sensors is not shown: still nothing to show.
    ['en', [{ name: 'acpitz', sensors: [] }], [], true],
    ['en', [chip], [], false],
  ])(
    'the sensors page in %s with chips %j and batteries %j says so: %s',
    async (language, chips, batteries, empty) => {
      const { page } = await env.open({
        handlers: {
          get_configs: () => configWith({ language, sensors_update_time: 250 }),
          get_sensors: () => chips,
          get_batteries: () => batteries,
          get_processes: () => [],
          get_total_usages: () => null,
        },
      });
      await page.locator('nav [data-page="Sensors"]').click();
      const note = page.locator('[data-empty="sensors"]');
      if (empty) {
        await expect
          .poll(() => note.textContent())
          .toBe(tables[language as 'en' | 'ru']['sensors.none']);
      } else {
        await page.locator('[data-box="chip"]').waitFor();
        expect(await note.count()).toBe(0);
      }
    },
  );

  it('the sensors page says nothing while its lists are on their way', async () => {
    const { page, native } = await env.open({
      handlers: {
        get_configs: () => configWith({ sensors_update_time: 250 }),
        get_sensors: () => [],
        get_batteries: () => [],
      },
    });
    native.hold('get_batteries');
    await page.locator('nav [data-page="Sensors"]').click();
    // A few periods on, the empty chip list has long been drawn; the batteries are still held.
    await native.waitForCalls('get_sensors', 3);
    await expect.poll(() => page.locator('[data-page-content="sensors"] h1').count()).toBe(1);
    expect(await page.locator('[data-empty="sensors"]').count()).toBe(0);
    await native.release('get_batteries');
    await page.locator('[data-empty="sensors"]').waitFor();
  });

  it('a figure the machine does not report shows a dash with the reason on hover', async () => {
    const cpu = {
      name: 'QEMU Virtual CPU',
      socket: '1',
      cores: '2',
      threads: '2',
      usage: 3,
      current_speed: '2.10',
      base_speed: null,
      max_speed: null,
      virtualization: 'Enabled',
      uptime: '00:10:00',
      temperature: null,
    };
    const { page } = await env.open({
      handlers: {
        get_configs: () => configWith({ language: 'de', performance_update_time: 250 }),
        get_cpu_informations: () => cpu,
        get_interfaces: () => [],
        get_total_usages: () => null,
        get_mem_info: () => null,
        get_gpu_informations: () => null,
        get_network: () => [],
        get_disks: () => [],
      },
    });
    await page.locator('nav [data-page="Performance"]').click();
    const figure = (name: string) => page.locator(`[data-view="CPU"] [data-figure="${name}"]`);
    await expect.poll(() => figure('cores').textContent()).toBe('2');
    for (const name of ['temperature', 'base_speed', 'max_speed']) {
      expect(await figure(name).textContent()).toBe('—');
      expect(await figure(name).locator('[data-absent]').getAttribute('title')).toBe(
        tables.de['performance.not_reported'],
      );
    }
    expect(await figure('speed').textContent()).toBe('2.10GHz');
  });
});
