// A window nobody sees, in Chromium against the fake native side: the program tells the page so
// (it sets __quorvane_window_hidden and dispatches the event), and the page asks nothing and
// animates nothing until it is told the window is shown again.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startBrowser, type BrowserEnv } from './browser';
import { configWith } from './configs';

let env: BrowserEnv;
beforeAll(async () => {
  env = await startBrowser();
});
afterAll(async () => {
  await env?.close();
});

async function tellHidden(page: Page, hidden: boolean) {
  await page.evaluate((value) => {
    window.__quorvane_window_hidden = value;
    window.dispatchEvent(new Event('quorvane-window-state'));
  }, hidden);
  // Then one turn of the event loop, for React to stop or start its timers.
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 0)));
}

const playStates = (page: Page) =>
  page.evaluate(() => document.getAnimations().map((a) => a.playState));

describe('a hidden window', () => {
  it('stops every poll of the performance page and asks at once when shown again', async () => {
    const { page, native } = await env.open({
      handlers: {
        // The page polls every 250 ms; the process count, once a minute.
        get_configs: () =>
          configWith({ performance_update_time: 250, processes_update_time: 60000 }),
        get_history_span: () => {
          throw 'no history here';
        },
        get_processes: () => [],
        get_total_usages: () => null,
      },
    });
    await page.locator('nav [data-page="Performance"]').click();
    await native.waitForCalls('get_cpu_informations', 3);
    const usages = native.callsOf('get_total_usages').length;

    await tellHidden(page, true);
    const sent = native.calls.length;
    // Four periods of the page, and then some.
    await page.waitForTimeout(1500);
    expect(native.calls.slice(sent).map((c) => c.cmd)).toEqual([]);

    await tellHidden(page, false);
    // The minute-long poll asks again now: polling started over, it did not wait for its timer.
    await native.waitForCalls('get_total_usages', usages + 1);
    await native.waitForCalls('get_cpu_informations', 4);
  });

  it('pauses the spinner while hidden and lets it turn again when shown', async () => {
    const { page } = await env.open({
      handlers: { get_processes: () => [], get_total_usages: () => null },
    });
    await page.locator('.spinner').waitFor();
    expect(await playStates(page)).toEqual(['running']);
    await tellHidden(page, true);
    expect(await playStates(page)).toEqual(['paused']);
    await tellHidden(page, false);
    expect(await playStates(page)).toEqual(['running']);
  });
});
