// The processes page with 5,000 processes, as a list and as a tree: how long from a `get_processes` answer reaching the
// page to the table drawn (sort, filter, sums, shading, the rows in view, style and layout), as
// the median of 20 refreshes, the main thread's CPU time per refresh (which a busy machine
// stretches far less than the clock), and the page's JavaScript heap. Prints figures; fails on
// none. QV_BENCH_ROWS and QV_BENCH_REFRESHES change the counts; QV_BENCH_PROFILE=DIR writes a
// CPU profile of each measured case there (open it in DevTools; `vite build --minify false`
// first keeps the names).
import { writeFileSync } from 'node:fs';
import { cpus, loadavg } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, it } from 'vitest';
import { startBrowser, type BrowserEnv } from '../e2e/browser';
import { configWith } from '../e2e/configs';
import { processRows } from './processRows';

const ROWS = Number(process.env.QV_BENCH_ROWS ?? 5000);
const REFRESHES = Number(process.env.QV_BENCH_REFRESHES ?? 20);
// A directory to write Chromium's CPU profile of each measured case into (for DevTools).
const PROFILES = process.env.QV_BENCH_PROFILE;

let env: BrowserEnv;
beforeAll(async () => {
  env = await startBrowser();
});
afterAll(async () => {
  await env?.close();
});

// In the page, before its script runs: every reply function the page registers is wrapped.
// The fake native side answers `get_processes` with a small token naming one of a few answers
// made in advance; the wrapper hands the page that list of rows instead (so no megabytes travel
// between the test and the browser on every poll), starts a clock, and stops it once the
// table's DOM has changed (after React's commit) and the browser has laid it out again.
function instrument(answersJson: string): void {
  const w = window as unknown as { __refreshTimes: number[] };
  w.__refreshTimes = [];
  let answers: unknown[][] | null = null;
  const define = Object.defineProperty;
  Object.defineProperty = function <T>(
    target: T,
    key: PropertyKey,
    desc: PropertyDescriptor & ThisType<unknown>,
  ): T {
    const reply = desc.value as unknown;
    if (
      target === (window as unknown) &&
      typeof key === 'string' &&
      key.startsWith('_') &&
      typeof reply === 'function'
    ) {
      desc = {
        ...desc,
        value: (value: unknown) => {
          const token = (value as { benchAnswer?: number } | null)?.benchAnswer;
          if (typeof token !== 'number') return reply(value);
          answers ??= JSON.parse(answersJson) as unknown[][];
          const rows = answers[token % answers.length];
          const start = performance.now();
          const observer = new MutationObserver(() => {
            observer.disconnect();
            void document.body.offsetHeight; // style and layout of the new table
            w.__refreshTimes.push(performance.now() - start);
          });
          observer.observe(document.body, {
            subtree: true,
            childList: true,
            characterData: true,
            attributes: true,
          });
          return reply(rows);
        },
      };
    }
    return define(target, key, desc) as T;
  } as typeof Object.defineProperty;
}

const median = (xs: number[]) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const ms = (x: number) => `${x.toFixed(2)} ms`;
// The median with the range: "4.10 ms (3.20-9.80)".
const span = (xs: number[]) =>
  `${ms(median(xs))} (${Math.min(...xs).toFixed(1)}-${Math.max(...xs).toFixed(1)})`.padEnd(28);

it(`draws ${ROWS} processes per refresh`, async () => {
  // Four different answers in turn, so every refresh changes the table.
  const answers = Array.from({ length: 4 }, (_, i) => processRows(ROWS, i + 1));
  let served = 0;
  const { page } = await env.open({
    handlers: {
      get_configs: () => configWith({ processes_update_time: 400 }),
      get_total_usages: () => ({ memory: '41.2', cpu: '17', processes: String(ROWS) }),
      get_processes: () => ({ benchAnswer: served++ }),
    },
  });
  await page.addInitScript(instrument, JSON.stringify(answers));
  await page.reload();

  const times = async () =>
    page.evaluate(() => (window as unknown as { __refreshTimes: number[] }).__refreshTimes);
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  // CPU time of the page's main thread, in ms: unlike the clock, other work on the machine
  // hardly moves it.
  const threadTime = async () => {
    const { metrics } = await cdp.send('Performance.getMetrics');
    return 1000 * (metrics.find((m) => m.name === 'ThreadTime')?.value ?? NaN);
  };
  let profiled = 0;
  // The next n refreshes: their times, and the main thread's CPU time per refresh meanwhile.
  const collect = async (n: number) => {
    const profile = PROFILES !== undefined && n > 1;
    if (profile) {
      await cdp.send('Profiler.enable');
      await cdp.send('Profiler.setSamplingInterval', { interval: 100 });
      await cdp.send('Profiler.start');
    }
    const before = (await times()).length;
    const cpuBefore = await threadTime();
    const deadline = Date.now() + 30000;
    while ((await times()).length < before + n && Date.now() < deadline)
      await page.waitForTimeout(100);
    const cpu = ((await threadTime()) - cpuBefore) / n;
    if (profile) {
      const { profile: data } = await cdp.send('Profiler.stop');
      writeFileSync(join(PROFILES, `case${++profiled}.cpuprofile`), JSON.stringify(data));
    }
    return { times: (await times()).slice(before, before + n), cpu };
  };

  const shownRows = async () =>
    Number(await page.locator('table').getAttribute('aria-rowcount')) - 1;
  const view = async (which: 'list' | 'tree') => {
    await page.locator(`[data-view="${which}"]`).click();
    await page.locator(`table[data-view="${which}"]`).waitFor();
    await collect(1);
  };

  // Sorted by memory (the start), no search: the list, then the tree with every node open.
  await collect(1);
  const plain = await collect(REFRESHES);
  await view('tree');
  const treePlain = await collect(REFRESHES);
  const treeDepth = await page.evaluate(() =>
    Math.max(
      ...[...document.querySelectorAll('tbody tr.row')].map((r) =>
        Number(r.getAttribute('aria-level')),
      ),
    ),
  );
  // Every node closed: the roots, each with the sums of its whole subtree on hover.
  await page.locator('[data-role="collapse-all"]').click();
  await collect(1);
  const treeClosed = await collect(REFRESHES);
  const treeClosedRows = await shownRows();
  await page.locator('[data-role="expand-all"]').click();

  // Sorted by name (text keys) with a search that keeps part of the rows: the list, then the
  // tree (the matches and their ancestors). Both are measured after a click on the view
  // switch, so neither has the search box's blinking caret to paint.
  await page.locator('thead th', { hasText: 'Name' }).click();
  await page.locator('[data-role="search-toggle"]').click();
  await page.locator('[data-role="search-box"]').fill('root');
  await view('list');
  const searched = await collect(REFRESHES);
  const shown = await shownRows();
  const drawn = await page.locator('tbody tr.row').count();
  await view('tree');
  const treeSearched = await collect(REFRESHES);
  const treeShown = await shownRows();
  await view('list');

  // A query word instead of the text: the same rows.
  await page.locator('[data-role="search-box"]').fill('user:root');
  await collect(1);
  const queried = await collect(REFRESHES);

  await cdp.send('HeapProfiler.collectGarbage');
  const heap = (await cdp.send('Runtime.getHeapUsage')) as { usedSize: number; totalSize: number };

  // What a real answer also costs before it reaches the page: parsing its JSON text.
  const parse = await page.evaluate((rows) => {
    const text = JSON.stringify(rows);
    const start = performance.now();
    JSON.parse(text);
    return { ms: performance.now() - start, bytes: text.length };
  }, answers[0]);

  // The tree against the list in the same run: the clock's medians, and the CPU times.
  const ratio = (tree: number, list: number) => `tree ${(tree / list).toFixed(2)}× the list`;
  const cpuRow = (list: number, tree: number) =>
    `${ms(list).padEnd(31)}${ms(tree).padEnd(13)}${ratio(tree, list)}`;
  console.log(
    [
      `processes page, ${ROWS} rows, median of ${plain.times.length} refreshes (goal under 16 ms):`,
      `                                        list                           tree`,
      `  sorted by memory, no search:          ${span(plain.times)}   ${span(treePlain.times)} (all open, ${treeDepth} levels)`,
      `  sorted by memory, all closed:                                         ${span(treeClosed.times)} (${treeClosedRows} roots shown)`,
      `  sorted by name, search "root":        ${span(searched.times)}   ${span(treeSearched.times)}`,
      `    rows shown:                         ${shown} pass, ${drawn} drawn              ${treeShown} with their ancestors`,
      `  sorted by name, query "user:root":    ${span(queried.times)}`,
      `  medians:                              ${ratio(median(treePlain.times), median(plain.times))}, searched ${ratio(median(treeSearched.times), median(searched.times))}`,
      `main thread's CPU time per refresh (all its work, polls included):`,
      `  sorted by memory, no search:          ${cpuRow(plain.cpu, treePlain.cpu)}`,
      `  sorted by memory, all closed:                                       ${ms(treeClosed.cpu)}`,
      `  sorted by name, search "root":        ${cpuRow(searched.cpu, treeSearched.cpu)}`,
      `  sorted by name, query "user:root":    ${ms(queried.cpu)}`,
      `  JSON text of one answer:              ${(parse.bytes / 1024).toFixed(0)} KiB, parsed in ${ms(parse.ms)}`,
      `  page heap after GC:                   ${(heap.usedSize / 1024 / 1024).toFixed(1)} MiB used of ${(heap.totalSize / 1024 / 1024).toFixed(1)} MiB`,
      // Other work on the machine stretches every figure: the load says how much.
      `  machine: ${cpus().length} cores, load average ${loadavg()[0].toFixed(1)} over the last minute`,
    ].join('\n'),
  );
});
