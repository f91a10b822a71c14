// The performance page's main-thread cost per refresh: Chromium's thread time over
// QV_BENCH_SECONDS (20 by default) at a performance_update_time of QV_BENCH_PERIOD ms (250 by
// default), per refresh, with the canvas calls per refresh and where the script time goes by
// source file: the graphs' drawing library against the rest. The share needs a source map
// (`npx vite build --sourcemap` before the run); without one only the totals are printed.
// Prints figures; fails on none.
import { existsSync, readFileSync } from 'node:fs';
import { loadavg } from 'node:os';
import { join } from 'node:path';
import { SourceMapConsumer } from 'source-map-js';
import { afterAll, beforeAll, it } from 'vitest';
import { DIST, startBrowser, type BrowserEnv } from '../e2e/browser';
import { performanceAnswers } from './performanceAnswers';

const SECONDS = Number(process.env.QV_BENCH_SECONDS ?? 20);
const PERIOD = Number(process.env.QV_BENCH_PERIOD ?? 250);

let env: BrowserEnv;
beforeAll(async () => {
  env = await startBrowser();
});
afterAll(async () => {
  await env?.close();
});

// Counts the calls of every 2D canvas method, in the page, before its script runs.
function countCanvasCalls(): void {
  const w = window as unknown as { __canvasCalls: number };
  w.__canvasCalls = 0;
  const proto = CanvasRenderingContext2D.prototype as unknown as Record<string, unknown>;
  for (const key of Object.getOwnPropertyNames(proto)) {
    const desc = Object.getOwnPropertyDescriptor(proto, key);
    if (!desc || typeof desc.value !== 'function' || key === 'constructor') continue;
    const original = desc.value as (...args: unknown[]) => unknown;
    proto[key] = function (this: unknown, ...args: unknown[]) {
      w.__canvasCalls++;
      return original.apply(this, args);
    };
  }
}

interface ProfileNode {
  id: number;
  callFrame: { url: string; lineNumber: number; columnNumber: number; functionName: string };
}
interface Profile {
  nodes: ProfileNode[];
  samples: number[];
  timeDeltas: number[];
}

// Milliseconds of self time per group of source files: the drawing library, React, the page's
// own code, other libraries, and what is not script (garbage collection, idle, the program).
function timeBySource(profile: Profile, map: SourceMapConsumer | null): Map<string, number> {
  const byNode = new Map(profile.nodes.map((n) => [n.id, n]));
  const groups = new Map<string, number>();
  profile.samples.forEach((id, i) => {
    const frame = byNode.get(id)?.callFrame;
    let group = frame?.functionName ? `(${frame.functionName})` : '(program)';
    if (frame?.url.endsWith('index.js')) {
      const source =
        map?.originalPositionFor({ line: frame.lineNumber + 1, column: frame.columnNumber })
          .source ?? '';
      const lib = /node_modules\/((?:@[^/]+\/)?[^/]+)/.exec(source)?.[1];
      // The page's own code by file (src/pages/performance/chart.ts, ...).
      const own = /(?:^|\/)(src\/.*)$/.exec(source)?.[1];
      group = lib ?? own ?? (source ? 'page code' : 'page (no source map)');
    }
    if (frame?.functionName === '(idle)') return;
    groups.set(group, (groups.get(group) ?? 0) + (profile.timeDeltas[i] ?? 0) / 1000);
  });
  return groups;
}

it(`measures the performance page's refresh at a ${PERIOD} ms period`, async () => {
  const { page, native } = await env.open({ handlers: performanceAnswers(PERIOD) });
  await page.addInitScript(countCanvasCalls);
  await page.reload();
  await page.locator('nav [data-page="Performance"]').click();
  await page.locator('[data-entry="nvme0n1"]').waitFor();
  await page.waitForTimeout(2000); // the first answers and graphs settle
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  await cdp.send('Profiler.enable');
  await cdp.send('Profiler.setSamplingInterval', { interval: 200 });
  const threadMs = async () => {
    const { metrics } = await cdp.send('Performance.getMetrics');
    return 1000 * (metrics.find((m) => m.name === 'ThreadTime')?.value ?? NaN);
  };
  const canvasCalls = () =>
    page.evaluate(() => (window as unknown as { __canvasCalls: number }).__canvasCalls);
  const before = {
    thread: await threadMs(),
    canvas: await canvasCalls(),
    asked: native.calls.length,
    posted: native.messageCount(),
  };
  await cdp.send('Profiler.start');
  await page.waitForTimeout(SECONDS * 1000);
  const { profile } = (await cdp.send('Profiler.stop')) as unknown as { profile: Profile };
  const after = {
    thread: await threadMs(),
    canvas: await canvasCalls(),
    asked: native.calls.length,
    posted: native.messageCount(),
  };

  // QV_BENCH_SCREENSHOT=FILE: how the graphs looked, for a person to compare.
  const shot = process.env.QV_BENCH_SCREENSHOT;
  if (shot) await page.screenshot({ path: shot });
  const refreshes = (SECONDS * 1000) / PERIOD;
  const mapFile = join(DIST, 'assets', 'index.js.map');
  const map = existsSync(mapFile)
    ? new SourceMapConsumer(JSON.parse(readFileSync(mapFile, 'utf8')) as never)
    : null;
  const groups = [...timeBySource(profile, map)].sort((a, b) => b[1] - a[1]);
  const sampled = groups.reduce((sum, [, ms]) => sum + ms, 0);
  console.log(
    `performance page, ${PERIOD} ms period, ${SECONDS} s, load ${loadavg()[0].toFixed(2)}: ` +
      `main thread ${((after.thread - before.thread) / refreshes).toFixed(2)} ms per refresh, ` +
      `${Math.round((after.canvas - before.canvas) / refreshes)} canvas calls per refresh, ` +
      `${((after.posted - before.posted) / refreshes).toFixed(1)} messages carrying ` +
      `${((after.asked - before.asked) / refreshes).toFixed(1)} commands per refresh`,
  );
  console.log('busy time by source (sampled):');
  for (const [group, ms] of groups.slice(0, 16)) {
    console.log(
      `  ${group.padEnd(28)} ${(ms / refreshes).toFixed(3).padStart(7)} ms/refresh ` +
        `${((100 * ms) / sampled).toFixed(1).padStart(5)} %`,
    );
  }
});
