// The performance page's past ranges in Chromium against the fake native side, with a recorded
// history that has a processor spike six minutes ago and a five-minute gap twenty minutes ago.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import type { MomentQuery } from '../src/contract';
import { fakeHistory } from '../src/shell/testing/fakeHistory';
import { startBrowser, type BrowserEnv } from './browser';
import { configWith } from './configs';
import type { Args, Handler } from './fakeNative';

let env: BrowserEnv;
beforeAll(async () => {
  env = await startBrowser();
});
afterAll(async () => {
  await env?.close();
});

// Made once per test: the samples stay where they were recorded while the test runs.
function machine(overrides: Record<string, Handler> = {}): Record<string, Handler> {
  const recorded = fakeHistory(Date.now());
  return {
    get_configs: () => configWith({ performance_update_time: 500 }),
    get_interfaces: () => ['lo', 'enp3s0'],
    get_cpu_informations: () => ({ name: 'AMD Ryzen 7 5800X', usage: 37, base_speed: '3600000' }),
    get_total_usages: () => ({ memory: '40', cpu: '12', processes: '212' }),
    get_mem_info: () => ({
      total: 16_780_000_000,
      free: 1_000_000_000,
      available: 9_000_000_000,
      cached: 4_500_000_000,
      active: 800_000_000,
      swap_total: 0,
      swap_cache: 0,
    }),
    get_gpu_informations: () => null,
    get_network: () => [],
    get_disks: () => [],
    get_history_span: () => recorded.span,
    get_history: (args) => recorded.history(args as Parameters<typeof recorded.history>[0]),
    get_processes_at: (args) => recorded.processesAt(args as MomentQuery),
    ...overrides,
  };
}

async function openPerformance(handlers: Record<string, Handler>) {
  const opened = await env.open({ handlers }, { width: 1280, height: 800 });
  await opened.page.locator('nav [data-page="Performance"]').click();
  return opened;
}

const view = (page: Page, key: string) => page.locator(`[data-view="${key}"]`);
const pastGraph = (page: Page, key: string) => view(page, key).locator('[data-past-graph]');
const pressed = (page: Page, key: string) =>
  view(page, key)
    .locator('[data-range][aria-pressed="true"]')
    .evaluateAll((els) => els.map((e) => e.getAttribute('data-range')));

/** The page position of moment `t` on the shown past graph of view `key`. */
async function pointOf(page: Page, key: string, t: number) {
  const graph = pastGraph(page, key);
  const [from, to, plot, box] = await Promise.all([
    graph.getAttribute('data-from'),
    graph.getAttribute('data-to'),
    graph.getAttribute('data-plot'),
    graph.boundingBox(),
  ]);
  const [left, right, top, bottom] = plot!.split(' ').map(Number);
  const share = (t - Number(from)) / (Number(to) - Number(from));
  return { x: box!.x + left + share * (right - left), y: box!.y + (top + bottom) / 2 };
}

/**
 * The middle of the processor spike: the graph's time axis moves on while the test aims, so a
 * click aimed at the spike's first sample can land a point before it.
 */
async function spikeMiddle(page: Page) {
  const times = (await pastGraph(page, 'CPU').getAttribute('data-times'))!.split(' ').map(Number);
  const maxima = (await pastGraph(page, 'CPU').getAttribute('data-maxima'))!.split(' ').map(Number);
  const top = Math.max(...maxima);
  const spike = times.filter((_, i) => maxima[i] === top);
  return spike[Math.floor(spike.length / 2)];
}

/** Clicks the CPU view's 15-minute spike and waits for its panel's rows. */
async function openSpikePanel(page: Page) {
  await view(page, 'CPU').locator('[data-range="15m"]').click();
  await expect.poll(() => pastGraph(page, 'CPU').getAttribute('data-state')).toBe('ready');
  const at = await pointOf(page, 'CPU', await spikeMiddle(page));
  await page.mouse.click(at.x, at.y);
  const panel = view(page, 'CPU').locator('[data-moment-panel]');
  await expect.poll(() => panel.locator('tbody tr').count()).toBe(4);
  return panel;
}

describe('past ranges of the performance page', () => {
  it('switches between Live and past ranges, per view, and comes back to Live as it was', async () => {
    const { page, native } = await openPerformance(machine());
    await expect.poll(() => pressed(page, 'CPU')).toEqual(['live']);
    await expect.poll(() => view(page, 'CPU').locator('[data-graph]').isVisible()).toBe(true);
    expect(native.callsOf('get_history')).toEqual([]);

    await view(page, 'CPU').locator('[data-range="15m"]').click();
    await expect.poll(() => pastGraph(page, 'CPU').getAttribute('data-state')).toBe('ready');
    expect(await pressed(page, 'CPU')).toEqual(['15m']);
    expect(await view(page, 'CPU').locator('[data-graph]').isVisible()).toBe(false);
    // The present's figures give way in a past range.
    expect(await view(page, 'CPU').locator('[data-figure="base_speed"]').count()).toBe(0);
    const asked = native.callsOf('get_history')[0].args as Args & { from: number; to: number };
    expect(asked.series).toEqual(['cpu']);
    expect(asked.to - asked.from).toBe(15 * 60_000);
    // Fifteen minutes back: no gap, and the spike's 97 % is drawn.
    expect(await pastGraph(page, 'CPU').getAttribute('data-gaps')).toBe('0');
    const maxima = (await pastGraph(page, 'CPU').getAttribute('data-maxima'))!.split(' ');
    expect(Math.max(...maxima.map(Number))).toBe(97);

    // The range is the page's: another view shows it too, with its own series.
    await page.locator('[data-entry="Memory"]').click();
    await expect.poll(() => pastGraph(page, 'Memory').getAttribute('data-state')).toBe('ready');
    expect(await pressed(page, 'Memory')).toEqual(['15m']);
    expect(native.callsOf('get_history').at(-1)?.args.series).toEqual(['memory/used']);

    // An hour back reaches over the gap: the line breaks there.
    await view(page, 'Memory').locator('[data-range="1h"]').click();
    await expect
      .poll(() => pastGraph(page, 'Memory').getAttribute('data-gaps'), { timeout: 15000 })
      .toBe('1');
    await page.screenshot({ path: '/tmp/qv-history-memory-1h.png' });

    await view(page, 'Memory').locator('[data-range="live"]').click();
    await expect.poll(() => view(page, 'Memory').locator('[data-graph]').isVisible()).toBe(true);
    expect(await view(page, 'Memory').locator('[data-past-graph]').count()).toBe(0);
    await expect
      .poll(() => view(page, 'Memory').locator('[data-figure="total"]').textContent())
      .toBe('16.78 GB');
  });

  it('reads the moment under the pointer, and a click opens the busiest processes then', async () => {
    const { page, native } = await openPerformance(machine());
    await view(page, 'CPU').locator('[data-range="15m"]').click();
    await expect.poll(() => pastGraph(page, 'CPU').getAttribute('data-state')).toBe('ready');

    // The spike is the greatest value the graph shows.
    const peak = await spikeMiddle(page);
    const at = await pointOf(page, 'CPU', peak);

    await page.mouse.move(at.x, at.y);
    await expect
      .poll(() => view(page, 'CPU').locator('[data-readout-series="cpu"]').textContent())
      .toBe('Usage 97.0 %');
    await page.mouse.click(at.x, at.y);
    const panel = view(page, 'CPU').locator('[data-moment-panel]');
    await expect.poll(() => panel.locator('tbody tr').count()).toBe(4);
    const asked = native.callsOf('get_processes_at')[0].args.time as number;
    expect(Math.abs(asked - peak)).toBeLessThan(2000);
    // The time of the moment; after midnight the spike, six minutes old, also names its day.
    expect(await panel.locator('h3').textContent()).toMatch(/^At \d\d:\d\d:\d\d/);
    expect(await panel.locator('tbody tr').first().getAttribute('data-process')).toBe('stress-ng');
    expect(await panel.locator('tbody tr').first().getAttribute('title')).toBe(
      'stress-ng --cpu 1 --timeout 10s',
    );
    await page.screenshot({ path: '/tmp/qv-history-panel.png' });

    await panel.locator('[data-close]').click();
    expect(await panel.count()).toBe(0);
  });

  it.each([
    ['en', 800, 600],
    ['de', 800, 600],
    ['ar', 800, 600],
    ['en', 640, 480],
    ['de', 640, 480],
    ['ru', 640, 480],
  ])('the panel fits its table in %s at %d x %d', async (language, width, height) => {
    const opened = await env.open(
      {
        handlers: {
          ...machine(),
          get_configs: () => configWith({ performance_update_time: 500, language }),
        },
      },
      { width, height },
    );
    const { page } = opened;
    await page.locator('nav [data-page="Performance"]').click();
    const panel = await openSpikePanel(page);
    // Every column within the panel, and every text within its cell (the name and user may be
    // cut with an ellipsis: their whole text is on hover).
    const faults = await panel.evaluate((el) => {
      const box = el.getBoundingClientRect();
      const inner = box.right - parseFloat(getComputedStyle(el).paddingRight);
      const out: string[] = [];
      for (const cell of el.querySelectorAll<HTMLElement>('th, td')) {
        const r = cell.getBoundingClientRect();
        const cut = getComputedStyle(cell).textOverflow === 'ellipsis';
        if (r.right > inner + 1) out.push(`${cell.textContent} ends at ${r.right} > ${inner}`);
        if (!cut && cell.scrollWidth > cell.clientWidth + 1) {
          out.push(`${cell.textContent} is ${cell.scrollWidth} wide in ${cell.clientWidth}`);
        }
      }
      return out;
    });
    expect(faults).toEqual([]);
    await page.screenshot({ path: `/tmp/qv-history-panel-${language}-${width}.png` });
  });

  it.each([
    ['7d', 800, 600],
    ['30d', 1280, 800],
  ])('the %s range draws the forty minutes recorded (%d x %d)', async (range, width, height) => {
    const { page } = await env.open({ handlers: machine() }, { width, height });
    await page.locator('nav [data-page="Performance"]').click();
    await view(page, 'CPU').locator(`[data-range="${range}"]`).click();
    await expect.poll(() => pastGraph(page, 'CPU').getAttribute('data-state')).toBe('ready');
    // Opaque pixels of the line's colour (#09ffff) at the plot's right end, where the recorded
    // minutes are: a dot per bucket (one is some twenty pixels), where a line a pixel or two
    // long shows a few at most, and a lone point none.
    const drawn = () =>
      pastGraph(page, 'CPU').evaluate((box) => {
        const canvas = box.querySelector('canvas')!;
        const [, right, top, bottom] = box.dataset.plot!.split(' ').map(Number);
        const ratio = canvas.width / canvas.clientWidth;
        const pixels = canvas
          .getContext('2d')!
          .getImageData((right - 20) * ratio, top * ratio, 24 * ratio, (bottom - top) * ratio).data;
        let count = 0;
        for (let i = 0; i < pixels.length; i += 4) {
          const [r, g, b, a] = pixels.slice(i, i + 4);
          if (r < 90 && g > 170 && b > 170 && a > 200) count++;
        }
        return count / (ratio * ratio);
      });
    await expect.poll(drawn).toBeGreaterThan(10);
    await page.screenshot({ path: `/tmp/qv-history-${range}.png` });
  });

  it('says so where the graph would be when there is no history, and exports a range', async () => {
    const { page, native } = await openPerformance(
      machine({
        get_history_span: () => ({
          ...fakeHistory(Date.now()).span,
          recorder: 'none',
          problem: 'cannot open /home/u/.local/state/quorvane: read-only file system',
        }),
        export_history: () => '/home/u/quorvane-history-2026-12-15.csv',
      }),
    );
    await view(page, 'CPU').locator('[data-range="24h"]').click();
    const note = view(page, 'CPU').locator('[data-empty="history"]');
    await expect
      .poll(() => note.textContent())
      .toBe(
        'No history is available: cannot open /home/u/.local/state/quorvane: read-only file system',
      );
    expect(native.callsOf('get_history')).toEqual([]);
    await page.screenshot({ path: '/tmp/qv-history-none.png' });

    await view(page, 'CPU').locator('[data-export]').click();
    await expect
      .poll(() => view(page, 'CPU').locator('[data-export-status]').textContent())
      .toBe('Saved to /home/u/quorvane-history-2026-12-15.csv');
    const { from, to } = native.callsOf('export_history')[0].args as { from: number; to: number };
    expect(to - from).toBe(24 * 3_600_000);
  });
});
