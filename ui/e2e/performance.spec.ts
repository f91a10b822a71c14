import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { startBrowser, type BrowserEnv } from './browser';
import { configWith } from './configs';
import { fail, type Handler } from './fakeNative';

let env: BrowserEnv;
beforeAll(async () => {
  env = await startBrowser();
});
afterAll(async () => {
  await env?.close();
});

// A quick period keeps the tests short.
const configs = () => configWith({ performance_update_time: 250 });

const cpu = {
  name: 'AMD Ryzen 7 5800X',
  socket: '1',
  cores: '8',
  threads: '16',
  usage: 37,
  current_speed: '3.85',
  base_speed: '3600000',
  max_speed: '4700000',
  virtualization: 'Enabled',
  uptime: '01:02:05',
  temperature: '47.0 °C',
};

const gpu = {
  name: 'AMD Radeon RX 6600',
  driver_version: null,
  memory_total: '8 GB',
  memory_used: '512 MB',
  memory_free: '8 GB',
  temperature: '45.0 °C',
  utilization: '42%',
  clock_speed: '2.49 GHz',
  wattage: '31.0 W',
  fan_speed: '1200 RPM',
  performance_state: 'auto',
};

// What get_gpu_processes answers: five processes on the card above, one on another card.
const gpuUse = (pid: number, busy: number | null, memory: number | null, card = gpu.name) => ({
  pid,
  card,
  busy,
  engines: busy == null ? {} : { gfx: busy },
  memory,
});
const gpuProcesses = [
  gpuUse(2044, 37.5, 268_435_456),
  gpuUse(1200, 5, 69_206_016),
  gpuUse(3100, null, 1_048_576),
  gpuUse(4000, 12, null),
  gpuUse(4100, 80, 4096, 'i915 0000:00:02.0'),
  gpuUse(4200, 1, 2048),
  gpuUse(4300, 0.5, 0),
];
const processNames: Record<string, string> = {
  '2044': 'game',
  '1200': 'gnome-shell',
  '4000': 'ollama',
  '4200': 'firefox',
  '4300': 'mpv',
};

const net = (iface: string, download: string) => ({
  interface: iface,
  upload: '2048',
  download,
  total_upload: 7_000_000,
  total_download: 98_765_432_100,
});

const disk = (name: string, read: string) => ({
  name,
  size: 512_000_000_000,
  partitions: [],
  read_speed: read,
  write_speed: '0.0',
  total_read: 123_456_789,
  total_write: 0,
});

function machine(overrides: Record<string, Handler> = {}): Record<string, Handler> {
  return {
    get_configs: configs,
    get_interfaces: () => ['lo', 'enp3s0', 'wlp2s0'],
    get_cpu_informations: () => cpu,
    get_total_usages: () => ({ memory: '40', cpu: '12', processes: '212' }),
    get_mem_info: () => ({
      total: 16_780_000_000,
      free: 1_000_000_000,
      available: 9_000_000_000,
      cached: 4_500_000_000,
      active: 800_000_000,
      swap_total: 2_000_000_000,
      swap_cache: 0,
    }),
    get_gpu_informations: () => gpu,
    get_gpu_processes: () => gpuProcesses,
    // The list names its processes through their details; 3100 has ended.
    get_process_details: (args) => {
      const name = processNames[String(args.pid)];
      if (!name) throw `No process found with PID ${String(args.pid)}`;
      return { pid: args.pid, name };
    },
    get_network: () => [net('enp3s0', '1234567'), net('wlp2s0', '1000')],
    get_disks: () => [disk('nvme0n1', '12.5'), disk('sda', '0.0')],
    ...overrides,
  };
}

async function openPerformance(handlers: Record<string, Handler>) {
  const opened = await env.open({ handlers });
  await opened.page.locator('nav [data-page="Performance"]').click();
  return opened;
}

const entries = (page: Page) =>
  page.locator('[data-entry]').evaluateAll((els) => els.map((e) => e.getAttribute('data-entry')));
const view = (page: Page, key: string) => page.locator(`[data-view="${key}"]`);
const figure = (page: Page, key: string, name: string) =>
  view(page, key).locator(`[data-figure="${name}"]`).textContent();
const graph = (page: Page, key: string, series: 'labels' | 'first' | 'second') =>
  view(page, key).locator('[data-graph]').getAttribute(`data-${series}`);

describe('performance page', () => {
  it('lists every item of a machine with Wi-Fi, Ethernet, a GPU and two disks, and shows their figures', async () => {
    const { page } = await openPerformance(machine());
    await expect
      .poll(() => entries(page))
      .toEqual(['CPU', 'Memory', 'GPU', 'Wi-Fi', 'Ethernet', 'nvme0n1', 'sda']);
    await expect
      .poll(() => page.locator('[data-entry]').allTextContents())
      .toEqual(['Cpu', 'Memory', 'GPU', 'Wifi', 'Ethernet', 'nvme0n1', 'sda']);

    // The CPU view is selected at first.
    await expect.poll(() => view(page, 'CPU').isVisible()).toBe(true);
    await expect.poll(() => figure(page, 'CPU', 'base_speed')).toBe('3.6 GHz');
    expect(await figure(page, 'CPU', 'max_speed')).toBe('4.7 GHz');
    expect(await figure(page, 'CPU', 'speed')).toBe('3.85GHz');
    await expect.poll(() => figure(page, 'CPU', 'processes')).toBe('212');

    await page.locator('[data-entry="Memory"]').click();
    expect(await view(page, 'CPU').isVisible()).toBe(false);
    await expect.poll(() => view(page, 'Memory').locator('h2').textContent()).toBe('16 GB');
    await expect.poll(() => graph(page, 'Memory', 'first')).toMatch(/^0\.8( 0\.8)*$/);

    await page.locator('[data-entry="Wi-Fi"]').click();
    expect(await view(page, 'Wi-Fi').locator('h2').textContent()).toBe('wlp2s0');
    await page.locator('[data-entry="Ethernet"]').click();
    expect(await view(page, 'Ethernet').locator('h2').textContent()).toBe('enp3s0');
    await expect.poll(() => figure(page, 'Ethernet', 'download')).toBe('1.23 MB/s');
    expect(await figure(page, 'Ethernet', 'total_download')).toBe('98.77 GB');
    await expect.poll(() => graph(page, 'Ethernet', 'first')).toContain('1234567');

    await page.locator('[data-entry="nvme0n1"]').click();
    await expect.poll(() => figure(page, 'nvme0n1', 'read_speed')).toBe('12.5 KB/s');
    // The history starts at 0 and then holds the disk's speed; on a slow machine the first
    // samples may already have scrolled out of the 20 kept.
    expect(await graph(page, 'nvme0n1', 'first')).toMatch(/^(0 )*12\.5( 12\.5)*$/);
  });

  it('has no Wi-Fi entry without a "wl" interface, and hides the GPU entry when the GPU call fails', async () => {
    const { page, native, consoleLines } = await openPerformance(
      machine({ get_interfaces: () => ['lo', 'eth0'] }),
    );
    await expect.poll(() => entries(page)).toContain('GPU');
    await page.locator('[data-entry="GPU"]').click();
    await expect.poll(() => figure(page, 'GPU', 'utilization')).toBe('42%');
    expect(await entries(page)).not.toContain('Wi-Fi');
    expect(await entries(page)).toContain('Ethernet');

    native.set('get_gpu_informations', fail('NVML went away'));
    await expect.poll(() => entries(page)).not.toContain('GPU');
    // The selected view stays shown, now with the placeholder's texts.
    expect(await view(page, 'GPU').isVisible()).toBe(true);
    await expect.poll(() => view(page, 'GPU').locator('h2').textContent()).toBe('No GPU detected');
    for (const name of [
      'clock_speed',
      'temperature',
      'wattage',
      'driver_version',
      'memory_used',
      'fan_speed',
    ]) {
      expect(await figure(page, 'GPU', name)).toBe('N/A');
    }
    expect(consoleLines).toContain('error: Error fetching GPU data: NVML went away');
    // The hidden Wi-Fi view keeps taking 0 samples.
    await expect.poll(() => graph(page, 'Wi-Fi', 'first')).toMatch(/^0( 0)+$/);
  });

  it('starts every history again after leaving the page and coming back', async () => {
    let usage = 10;
    const { page } = await openPerformance(
      machine({ get_cpu_informations: () => ({ ...cpu, usage: usage++ }) }),
    );
    const samples = async (locator: ReturnType<typeof view>, series: 'labels' | 'first') =>
      (await locator.locator('[data-graph]').first().getAttribute(`data-${series}`))?.split(' ') ??
      [];
    await expect
      .poll(async () => (await samples(view(page, 'CPU'), 'labels')).length)
      .toBeGreaterThan(8);
    const before = await samples(view(page, 'CPU'), 'first');
    expect(before.length).toBeGreaterThan(4);

    await page.locator('nav [data-page="Sensors"]').click();
    await expect.poll(() => view(page, 'CPU').count()).toBe(0);
    await page.locator('nav [data-page="Performance"]').click();

    // A new clock from 0s, a history from the placeholder's 0 and only the newest answers.
    await expect.poll(async () => (await samples(view(page, 'CPU'), 'labels'))[0]).toBe('0s');
    const labels = await samples(view(page, 'CPU'), 'labels');
    const after = await samples(view(page, 'CPU'), 'first');
    expect(labels.length).toBeLessThan(5);
    expect(after[0]).toBe('0');
    expect(after.length).toBeLessThan(before.length);
    await expect
      .poll(async () => Number((await samples(view(page, 'CPU'), 'first')).at(-1)))
      .toBeGreaterThan(Number(before.at(-1)));
    // The sidebar's copies restart too.
    const sidebarCpu = page.locator('[data-entry="CPU"]');
    await expect
      .poll(async () => {
        const copy = await samples(sidebarCpu, 'first');
        return copy[0] === '0' && copy.length < before.length;
      })
      .toBe(true);
  });

  it('labels the graph clock by the update period', async () => {
    const { page } = await openPerformance(machine());
    // The settings answer brings 250 ms in place of the default 1000 ms: from then on the labels
    // step by a quarter second. (Whether a 1 s tick came first depends on how fast the answer
    // arrives, so only the steps after it are checked.)
    const steps = async () => {
      const labels = ((await graph(page, 'CPU', 'labels')) ?? '').split(' ').map(parseFloat);
      return labels.slice(-5).map((v, i, all) => (i === 0 ? 0 : v - all[i - 1]));
    };
    await expect.poll(steps, { timeout: 15000 }).toEqual([0, 0.25, 0.25, 0.25, 0.25]);
  });

  it('lists the processes using the card, busiest first and five at most, named by their details', async () => {
    const { page, native } = await openPerformance(machine());
    await expect.poll(() => entries(page)).toContain('GPU');
    // Not asked for until the view is shown.
    expect(native.callsOf('get_gpu_processes')).toEqual([]);
    await page.locator('[data-entry="GPU"]').click();
    const rows = () =>
      view(page, 'GPU')
        .locator('[data-gpu-process]')
        .evaluateAll((els) =>
          els.map((e) => [...e.querySelectorAll('td')].map((td) => td.textContent).join(' | ')),
        );
    await expect
      .poll(rows)
      .toEqual([
        'game (2044) | 37.5 % | 256.00 Mb',
        'ollama (4000) | 12.0 % | —',
        'gnome-shell (1200) | 5.0 % | 66.00 Mb',
        'firefox (4200) | 1.0 % | 2 Kb',
        'mpv (4300) | 0.5 % | 0 Kb',
      ]);
    expect(await view(page, 'GPU').locator('[data-gpu-processes] h3').textContent()).toBe(
      'Processes using this card',
    );

    // The game stops and the unknown one is among the five now; each pid was named once.
    native.set('get_gpu_processes', () => gpuProcesses.filter((p) => p.pid !== 2044));
    await expect
      .poll(rows)
      .toEqual([
        'ollama (4000) | 12.0 % | —',
        'gnome-shell (1200) | 5.0 % | 66.00 Mb',
        'firefox (4200) | 1.0 % | 2 Kb',
        'mpv (4300) | 0.5 % | 0 Kb',
        ' (3100) | — | 1.00 Mb',
      ]);
    const named = native.callsOf('get_process_details').map((c) => String(c.args.pid));
    expect([...named].sort()).toEqual(['1200', '2044', '3100', '4000', '4200', '4300']);

    native.set('get_gpu_processes', () => []);
    await expect
      .poll(() => view(page, 'GPU').locator('[data-gpu-processes-none]').textContent())
      .toBe('No process is using this card now');

    // Leaving the view stops the calls.
    await page.locator('[data-entry="CPU"]').click();
    const before = native.callsOf('get_gpu_processes').length;
    await native.waitForCalls(
      'get_cpu_informations',
      native.callsOf('get_cpu_informations').length + 3,
    );
    expect(native.callsOf('get_gpu_processes').length).toBeLessThanOrEqual(before + 1);
  });
});
