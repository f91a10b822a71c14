// The settings page in Chromium against the fake native side.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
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

async function openSettings(page: Page) {
  await page.locator('nav [data-page="Config"]').click();
  await page.locator('[data-card="navbar"]').waitFor();
}

const field = (page: Page, setting: string) => page.locator(`[data-setting="${setting}"]`);
const lastConfigs = (calls: { args: Record<string, unknown> }[]) =>
  calls[calls.length - 1]?.args.configs as Record<string, unknown> | undefined;

const process = {
  pid: '1',
  name: 'init',
  ppid: '0',
  state: 'Sleeping',
  user: 'root',
  memory: '12.00 MB',
  cpu_usage: '0.00',
  read_disk_usage: '0.00 B',
  write_disk_usage: '0.00 B',
  read_disk_speed: '0.00 B/s',
  write_disk_speed: '0.00 B/s',
};

describe('the settings page', () => {
  it('switches every text to German at once and stores "de"; the disk views stay English', async () => {
    const disk = {
      name: 'sda',
      size: 5e11,
      partitions: [],
      read_speed: '1.0',
      write_speed: '0.0',
      total_read: 1,
      total_write: 0,
    };
    const { page, native } = await env.open({
      handlers: {
        get_configs: () => configWith({ performance_update_time: 250 }),
        get_disks: () => [disk],
        set_language_config: () => null,
      },
    });
    await openSettings(page);
    const lines = async () =>
      (await page.locator('main').innerText()).split('\n').map((l) => l.trim());
    // Texts of the English table that no German text shares.
    const german = new Set(Object.values(tables.de));
    const englishOnly = new Set(Object.values(tables.en).filter((text) => !german.has(text)));
    expect((await lines()).filter((l) => englishOnly.has(l)).length).toBeGreaterThan(40);

    await page.selectOption('#language-select', 'de');
    expect((await lines()).filter((l) => englishOnly.has(l))).toEqual([]);
    expect(await page.locator('[data-card="processes"] h2').textContent()).toBe(
      tables.de['processes_config.title'],
    );
    expect(await page.locator('nav li button').first().textContent()).toContain(
      tables.de['navbar.processes'],
    );
    await native.waitForCalls('set_language_config', 1);
    expect(lastConfigs(native.callsOf('set_language_config'))?.language).toBe('de');

    await page.locator('nav [data-page="Performance"]').click();
    await page.locator('[data-entry="sda"]').click();
    const view = page.locator('[data-view="sda"]');
    await expect.poll(() => view.innerText()).toContain('Disk');
    expect(await view.innerText()).toMatch(/Usage[\s\S]*Read[\s\S]*Write[\s\S]*Speed/);
  });

  it('reads every card again after the reset; the navigation bar keeps its colour', async () => {
    const { page, native } = await env.open({
      handlers: {
        get_configs: () => configWith({ navbar_background_color: '#ff0000', language: 'de' }),
        set_default_config: () => {
          native.set('get_configs', () => configWith());
          return null;
        },
      },
    });
    await openSettings(page);
    await expect.poll(() => field(page, 'navbar_background_color').inputValue()).toBe('#ff0000');
    const readsBefore = native.callsOf('get_configs').length;
    await page.locator('[data-reset]').click();
    await expect.poll(() => field(page, 'navbar_background_color').inputValue()).toBe('#222222');
    expect(native.callsOf('set_default_config').map((c) => c.args)).toEqual([{}]);
    await expect.poll(() => native.callsOf('get_configs').length - readsBefore).toBe(6);
    expect(await page.locator('nav').evaluate((n) => getComputedStyle(n).backgroundColor)).toBe(
      'rgb(255, 0, 0)',
    );
    // The display language stays as it was, although the stored one is now English.
    expect(await page.locator('#language-select').inputValue()).toBe('de');
    expect(await page.locator('[data-card="navbar"] h2').textContent()).toBe(
      tables.de['navbar_config.title'],
    );
  });

  it('keeps what is typed in an update time, marks what is not a period and sends only periods', async () => {
    const { page, native } = await env.open({
      handlers: { get_configs: () => configWith(), set_sensors_configs: () => null },
    });
    await openSettings(page);
    const input = field(page, 'sensors_update_time');
    const sent = () =>
      native.callsOf('set_sensors_configs').map((c) => lastConfigs([c])?.sensors_update_time);
    const marked = () => input.getAttribute('aria-invalid');
    await expect.poll(() => input.inputValue()).toBe('2000');
    expect(await input.locator('xpath=following-sibling::*[1]').textContent()).toBe('ms');

    // Select all and type: every key lands, and only the whole period is sent.
    await input.click();
    await input.press('ControlOrMeta+a');
    await input.pressSequentially('1500');
    expect(await input.inputValue()).toBe('1500');
    await native.waitForCalls('set_sensors_configs', 1);
    expect(sent()).toEqual([1500]);
    expect(await marked()).toBe('false');

    // Emptied, then texts that are no period: shown as typed, marked, nothing sent.
    await input.press('ControlOrMeta+a');
    await input.press('Backspace');
    expect(await input.inputValue()).toBe('');
    expect(await marked()).toBe('true');
    for (const text of ['999', '12.5', '2147483648', 'abc']) {
      await input.fill(text);
      expect(await input.inputValue()).toBe(text);
      expect(await marked()).toBe('true');
    }
    expect(await input.getAttribute('title')).toContain('2147483647');
    // Leaving the marked field puts the last saved period back.
    await input.press('Tab');
    expect(await input.inputValue()).toBe('1500');
    expect(await marked()).toBe('false');

    // Over the first digit: 1500 becomes 3500. The arrows step by 100 and never below 1000.
    await input.click();
    await input.press('Home');
    await input.press('Shift+ArrowRight');
    await input.pressSequentially('3');
    expect(await input.inputValue()).toBe('3500');
    await input.press('ArrowUp');
    expect(await input.inputValue()).toBe('3600');
    await input.fill('1050');
    await input.press('ArrowDown');
    await input.press('ArrowDown');
    expect(await input.inputValue()).toBe('1000');
    // A last period closes the list: nothing else was sent before it.
    await input.fill('1200');
    await native.waitForCalls('set_sensors_configs', 6);
    expect(sent()).toEqual([1500, 3500, 3600, 1050, 1000, 1200]);
  });

  it('sends every colour change and moves a ticked-again column to the end', async () => {
    const { page, native } = await env.open({
      handlers: {
        get_configs: () => configWith(),
        set_heatbar_configs: () => null,
        // Stored, as the native side does: the processes page reads it when shown again.
        set_processes_configs: (args) => {
          native.set('get_configs', () => args.configs);
          return null;
        },
        get_processes: () => [process],
        get_total_usages: () => null,
      },
    });
    await openSettings(page);
    await field(page, 'heatbar_color_three').fill('#123456');
    await native.waitForCalls('set_heatbar_configs', 1);
    expect(lastConfigs(native.callsOf('set_heatbar_configs'))?.heatbar_color_three).toBe('#123456');

    const memory = page.locator('[data-column="memory"]');
    expect(await memory.locator('input').isChecked()).toBe(true);
    await memory.click();
    await native.waitForCalls('set_processes_configs', 1);
    expect(await memory.locator('input').isChecked()).toBe(false);
    await memory.click();
    await native.waitForCalls('set_processes_configs', 2);
    expect(lastConfigs(native.callsOf('set_processes_configs'))?.processes_table_values).toEqual([
      'user',
      'pid',
      'ppid',
      'name',
      'state',
      'cpu_usage',
      'memory',
    ]);
    expect(await page.locator('[data-column] input:checked').count()).toBe(7);

    // The process table keeps its own column order: memory after state, before the processor.
    await page.locator('nav [data-page="Proc"]').click();
    const headers = () =>
      page.locator('thead th').evaluateAll((ths) => ths.map((th) => th.textContent ?? ''));
    await expect.poll(async () => (await headers()).length).toBe(7);
    // The processor column's heading carries its total ahead of the label ("0%CPU Usage").
    expect((await headers()).map((h) => h.replace(/^\d+%/, ''))).toEqual([
      'User',
      'PID',
      'PPID',
      'Name',
      'State',
      'Memory',
      'CPU Usage',
    ]);
  });
});
