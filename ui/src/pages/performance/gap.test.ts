import { describe, expect, it } from 'vitest';
import type { HistoryPoint } from '../../contract';
import { gapSeries, gapSeriesNames, resample, withGap } from './gap';
import { initialState, withDisks, withGpu, withInterfaces, withMemory } from './state';
import { GPU_PLACEHOLDER } from './records';

const point = (t: number, avg: number | null): HistoryPoint => ({ t, avg, min: avg, max: avg });

describe('resample', () => {
  // Recorder samples every 2 s from t = 2000; the page ticked every second from t = 0.
  const every2s = [point(2000, 10), point(4000, 20), point(6000, null), point(8000, 40)];
  it.each([
    ['each instant takes the nearest point', every2s, 1000, 4, 5000, [10, 10, 20, 20]],
    ['a gap point is a gap', every2s, 1000, 7, 5000, [10, 10, 20, 20, NaN, NaN, 40]],
    ['beyond the reach is a gap', [point(9000, 5)], 1000, 4, 2500, [NaN, NaN, NaN, NaN]],
    ['no points at all', [], 1000, 2, 5000, [NaN, NaN]],
    ['nothing missed', every2s, 1000, 0, 5000, []],
  ])('%s', (_, points, step, count, reach, want) => {
    expect(resample(points, 0, step, count, reach)).toEqual(want);
  });
});

describe('withGap', () => {
  const state = () => {
    let s = withInterfaces(initialState(), ['lo', 'wlp2s0']);
    s = withMemory(s, { total: 16e9, active: 4e9 } as never);
    s = withGpu(s, { ...GPU_PLACEHOLDER, utilization: '7 %' });
    return withDisks(s, [
      { name: 'sda', read_speed: '1.0', write_speed: '2.0', total_read: 0, total_write: 0 },
    ]);
  };

  it('asks for the series behind the histories the page keeps', () => {
    expect(gapSeriesNames(gapSeries(state()))).toEqual([
      'cpu',
      'gpu/utilization',
      'net/wlp2s0/down',
      'net/wlp2s0/up',
      'disk/sda/read',
      'disk/sda/write',
    ]);
  });

  it('puts the missed samples in every history in the live units, unknown ones as gaps', () => {
    const s = state();
    const values = new Map([
      ['cpu', [12.9, NaN]],
      ['gpu/utilization', [55.5, 60]],
      ['net/wlp2s0/down', [1500.4, 2000.6]],
      // wlp2s0/up was not recorded
      ['disk/sda/read', [1024, 2560]],
      ['disk/sda/write', [0, 102.4]],
    ]);
    const next = withGap(s, gapSeries(s), { count: 2, values });
    expect(next.cpuHistory).toEqual([...s.cpuHistory, 12, NaN]);
    expect(next.gpuHistory).toEqual([...s.gpuHistory, 55, 60]);
    // The live memory graph draws active memory, which is not recorded.
    expect(next.memoryHistory).toEqual([...s.memoryHistory, NaN, NaN]);
    expect(next.wifi.download).toEqual([...s.wifi.download, 1500, 2001]);
    expect(next.wifi.upload).toEqual([...s.wifi.upload, NaN, NaN]);
    // No Ethernet interface: its view draws zeros, as its live samples are.
    expect(next.ethernet.download).toEqual([...s.ethernet.download, 0, 0]);
    expect(next.disks.get('sda')?.readHistory).toEqual([0, 1, 1, 2.5]);
    expect(next.disks.get('sda')?.writeHistory).toEqual([0, 2, 0, 0.1]);
  });

  it('keeps each history within its length', () => {
    const s = state();
    const cpu = Array.from({ length: 30 }, (_, i) => i);
    const next = withGap(s, gapSeries(s), { count: 30, values: new Map([['cpu', cpu]]) });
    expect(next.cpuHistory).toEqual(cpu.slice(10));
    expect(withGap(s, gapSeries(s), { count: 0, values: new Map() })).toBe(s);
  });
});
