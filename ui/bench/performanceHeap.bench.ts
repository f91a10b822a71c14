// The performance page left running on a fast period: the page's JavaScript heap after a full
// collection, its DOM nodes and event listeners, sampled over QV_BENCH_SECONDS (180 by default)
// at a performance_update_time of QV_BENCH_PERIOD ms (100 by default), so that minutes of a
// normal period pass in seconds. A figure that climbs from sample to sample is memory the page
// keeps. Prints figures; fails on none.
import { afterAll, beforeAll, it } from 'vitest';
import { startBrowser, type BrowserEnv } from '../e2e/browser';
import { performanceAnswers } from './performanceAnswers';

const SECONDS = Number(process.env.QV_BENCH_SECONDS ?? 180);
const PERIOD = Number(process.env.QV_BENCH_PERIOD ?? 100);
const SAMPLES = 6;

let env: BrowserEnv;
beforeAll(async () => {
  env = await startBrowser();
});
afterAll(async () => {
  await env?.close();
});

it(`keeps the performance page's memory level over ${SECONDS} s at a ${PERIOD} ms period`, async () => {
  const { page } = await env.open({ handlers: performanceAnswers(PERIOD) });
  await page.locator('nav [data-page="Performance"]').click();
  await page.locator('[data-entry="nvme0n1"]').waitFor();
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('HeapProfiler.enable');

  const sample = async () => {
    await cdp.send('HeapProfiler.collectGarbage');
    const heap = await cdp.send('Runtime.getHeapUsage');
    const dom = await cdp.send('Memory.getDOMCounters');
    const canvases = await page.evaluate(() => document.getElementsByTagName('canvas').length);
    return { heap: heap.usedSize, ...dom, canvases };
  };

  const rows = [];
  for (let i = 0; i <= SAMPLES; i++) {
    if (i > 0) await page.waitForTimeout((SECONDS * 1000) / SAMPLES);
    rows.push({ s: Math.round((i * SECONDS) / SAMPLES), ...(await sample()) });
  }
  console.log(`performance page, ${PERIOD} ms period (heap in KiB after a full collection)`);
  console.log('   s    heap  nodes  listeners  documents  canvases');
  for (const r of rows) {
    console.log(
      `${String(r.s).padStart(4)} ${String(Math.round(r.heap / 1024)).padStart(7)} ` +
        `${String(r.nodes).padStart(6)} ${String(r.jsEventListeners).padStart(10)} ` +
        `${String(r.documents).padStart(10)} ${String(r.canvases).padStart(9)}`,
    );
  }
});
