import { describe, expect, it } from 'vitest';
import { toDecimalUnits } from '../../shell/units';
import { areaColour, diskSpeedText, kilohertzAsGhz, networkSpeedText } from './format';
import { memorySample, memoryTop } from './memory';
import { CPU_PLACEHOLDER, GPU_PLACEHOLDER } from './records';
import type { Memory } from '../../contract';
import {
  initialState,
  withCpu,
  withGpu,
  withInterfaces,
  withMemory,
  withNetwork,
  withTotalUsage,
} from './state';

describe('memory sample in the total unit', () => {
  it.each([
    // total bytes, active bytes, graph top, sample
    [16_780_000_000, 800_000_000, 16, 0.8],
    [16_780_000_000, 12_345_678_901, 16, 12.35],
    [512_000_000, 256_789_000, 512, 256.79],
    [999_000, 1_500, 999, 1.5],
    [500, 120, 500, 120],
  ])(
    'a total of %d tops the graph at %d and draws active %d as %d',
    (total, active, top, sample) => {
      const unit = toDecimalUnits(total);
      expect(memoryTop(unit)).toBe(top);
      expect(memorySample(active, unit)).toBe(sample);
    },
  );

  it('draws an absent active figure as a gap', () => {
    expect(memorySample(null, toDecimalUnits(16e9))).toBeNaN();
  });

  it('keeps maxMemory and the last 20 samples from the answers', () => {
    let s = initialState();
    const memory = (active: number): Memory => ({
      total: 16_780_000_000,
      free: null,
      available: null,
      cached: null,
      active,
      swap_total: null,
      swap_cache: null,
    });
    for (let i = 1; i <= 25; i++) s = withMemory(s, memory(i * 1e9));
    expect(s.maxMemory).toBe(16);
    expect(s.memoryHistory).toHaveLength(20);
    expect(s.memoryHistory[0]).toBe(6);
  });
});

describe('answers into the page state', () => {
  it('starts the CPU history with the placeholder 0; a null answer adds nothing', () => {
    let s = initialState();
    expect(s.cpuHistory).toEqual([0]);
    s = withCpu(s, { ...CPU_PLACEHOLDER, name: 'Ryzen', usage: 37 });
    s = withCpu(s, null);
    expect(s.cpuHistory).toEqual([0, 37]);
    expect(s.cpu.name).toBe('Ryzen');
  });

  it('shows the process count of the last answer, none after a null answer', () => {
    let s = withTotalUsage(initialState(), { memory: '40', cpu: '3', processes: '212' });
    expect(s.processes).toBe('212');
    s = withTotalUsage(s, null);
    expect(s.processes).toBeNull();
  });

  it('uses the GPU placeholder for an empty answer or a failure, and samples the leading integer', () => {
    let s = withGpu(initialState(), { ...GPU_PLACEHOLDER, name: 'Radeon', utilization: '42%' });
    expect(s.gpuFromNative).toBe(true);
    s = withGpu(s, null);
    expect(s.gpu).toBe(GPU_PLACEHOLDER);
    expect(s.gpuFromNative).toBe(false);
    s = withGpu(s, undefined);
    s = withGpu(s, { ...GPU_PLACEHOLDER, name: 'Radeon', utilization: 'N/A' });
    expect(s.gpuHistory).toEqual([42, 0, 0, Number.NaN]);
  });

  it('feeds each network view from its interface, and zeros while it has none', () => {
    const answer = [
      {
        interface: 'enp3s0',
        download: '1234567',
        upload: '100',
        total_download: 5000,
        total_upload: 600,
      },
      {
        interface: 'wlp2s0',
        download: '10',
        upload: '20',
        total_download: 5000,
        total_upload: 600,
      },
    ];
    let s = withNetwork(initialState(), answer);
    expect(s.wifi.download).toEqual([0]);
    s = withInterfaces(s, ['lo', 'enp3s0', 'wlp2s0']);
    s = withNetwork(s, answer);
    expect(s.wifi).toEqual({
      download: [0, 10],
      upload: [0, 20],
      total_download: 5000,
      total_upload: 600,
    });
    expect(s.ethernet.download).toEqual([0, 1234567]);
    s = withInterfaces(s, ['enp3s0']);
    s = withNetwork(s, answer);
    expect(s.wifi).toEqual({
      download: [0, 10, 0],
      upload: [0, 20, 0],
      total_download: 0,
      total_upload: 0,
    });
  });

  it('keeps the state when the interface list did not change, so nothing redraws', () => {
    const s = withInterfaces(initialState(), ['lo', 'eth0']);
    expect(withInterfaces(s, ['lo', 'eth0'])).toBe(s);
    // An entry that is no name, against the answer's type, is passed over.
    expect(withInterfaces(s, ['lo', 'eth0', 42] as unknown as string[])).toBe(s);
    expect(withInterfaces(s, ['eth0', 'lo']).interfaces).toEqual(['eth0', 'lo']);
    expect(withInterfaces(s, ['lo']).interfaces).toEqual(['lo']);
  });
});

describe('figure texts', () => {
  it.each([
    ['3600000', '3.6 GHz'],
    [2100000, '2.1 GHz'],
    [null, ''],
    ['fast', ''],
  ])('clock %j reads %j', (khz, want) => {
    expect(kilohertzAsGhz(khz)).toBe(want);
  });

  it.each([
    [[1234567], '1.23 MB/s'],
    [[5, 999], '999 B/s'],
    [[], '0/s'],
  ])('network speed of %j reads %j', (history, want) => {
    expect(networkSpeedText(history, '/s')).toBe(want);
  });

  it.each([
    [[0, 12.5], '12.5 KB/s'],
    [[0, 0], '0 B/s'],
    [[2048.4], '2.05 MB/s'],
    [[], '0 KB/s'],
  ])('disk speed of %j reads %j', (history, want) => {
    expect(diskSpeedText(history, '/s')).toBe(want);
  });

  it.each([
    ['#09ffff', '#09ffff33'],
    ['#fff', 'rgba(255,255,255,0.2)'],
    ['red', 'rgba(255,0,0,0.2)'],
    ['not a colour', 'not a colour'],
  ])('the area under a %j line is %j', (colour, want) => {
    expect(areaColour(colour)).toBe(want);
  });
});
