// The performance page left running on a fast period: the page's JavaScript heap after a full
// collection, its DOM nodes and event listeners, sampled over QV_BENCH_SECONDS (180 by default)
// at a performance_update_time of QV_BENCH_PERIOD ms (100 by default), so that minutes of a
// normal period pass in seconds. A figure that climbs from sample to sample is memory the page
// keeps. Prints figures; fails on none.
import { afterAll, beforeAll, it } from 'vitest';
import { startBrowser, type BrowserEnv } from '../e2e/browser';
import { configWith } from '../e2e/configs';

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

// Figures that change on every answer, as on a working machine.
let n = 0;
const wave = (scale: number) => Math.round(scale * (1 + Math.sin(n++ / 7)) * 50) / 100;

const handlers = {
  get_configs: () => configWith({ performance_update_time: PERIOD }),
  get_interfaces: () => ['lo', 'enp3s0', 'wlp2s0'],
  get_cpu_informations: () => ({
    name: 'AMD Ryzen 7 5800X',
    socket: '1',
    cores: '8',
    threads: '16',
    usage: wave(100),
    current_speed: String(wave(4)),
    base_speed: '3600000',
    max_speed: '4700000',
    virtualization: 'Enabled',
    uptime: `01:02:${String(n % 60).padStart(2, '0')}`,
    temperature: `${wave(80)} °C`,
  }),
  get_total_usages: () => ({ memory: '40', cpu: '12', processes: String(200 + (n % 50)) }),
  get_mem_info: () => ({
    total: 16_780_000_000,
    free: 1_000_000_000,
    available: 9_000_000_000,
    cached: 4_500_000_000,
    active: Math.round(wave(16_000_000_000)),
    swap_total: 2_000_000_000,
    swap_cache: 0,
  }),
  get_gpu_informations: () => ({
    name: 'AMD Radeon RX 6600',
    driver_version: null,
    memory_total: '8 GB',
    memory_used: `${Math.round(wave(8000))} MB`,
    memory_free: '8 GB',
    temperature: '45.0 °C',
    utilization: `${Math.round(wave(100))}%`,
    clock_speed: '2.49 GHz',
    wattage: '31.0 W',
    fan_speed: '1200 RPM',
    performance_state: 'auto',
  }),
  get_network: () =>
    ['enp3s0', 'wlp2s0'].map((name) => ({
      interface: name,
      upload: String(wave(20000)),
      download: String(wave(2000000)),
      total_upload: 7_000_000 + n,
      total_download: 98_765_432_100 + n,
    })),
  get_disks: () =>
    ['nvme0n1', 'sda'].map((name) => ({
      name,
      size: 512_000_000_000,
      partitions: [],
      read_speed: String(wave(500)),
      write_speed: String(wave(50)),
      total_read: 123_456_789 + n,
      total_write: n,
    })),
};

it(`keeps the performance page's memory level over ${SECONDS} s at a ${PERIOD} ms period`, async () => {
  const { page } = await env.open({ handlers });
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
