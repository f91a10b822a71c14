// The graphics cards' answer merged into the table's rows.
import { describe, expect, it } from 'vitest';
import { gpuUseByPid, wantsGpu, withGpuUse } from './gpuRows';

const MiB = 1024 * 1024;

describe('withGpuUse', () => {
  const rows = [{ pid: '10' }, { pid: '20' }, { pid: '30' }, { pid: '40' }];
  it.each<[string, unknown[], Record<string, [string | null, string | null]>]>([
    [
      'one card',
      [{ pid: 10, card: 'A', busy: 37.5, engines: {}, memory: 256 * MiB }],
      { '10': ['37.50', '256.00 Mb'], '20': [null, null] },
    ],
    [
      'two cards of one process add up',
      [
        { pid: 20, card: 'A', busy: 10, engines: {}, memory: 1024 * MiB },
        { pid: 20, card: 'B', busy: 2.25, engines: {}, memory: 512 * MiB },
      ],
      { '20': ['12.25', '1.50 Gb'] },
    ],
    [
      'a driver without busy counters or memory gives empty cells, not zero',
      [{ pid: 30, card: 'A', busy: null, engines: {}, memory: null }],
      { '30': [null, null] },
    ],
    [
      'a card without a figure leaves the other card’s',
      [
        { pid: 40, card: 'A', busy: null, engines: {}, memory: 4096 },
        { pid: 40, card: 'B', busy: 5, engines: {}, memory: null },
      ],
      { '40': ['5.00', '4.00 Kb'] },
    ],
    [
      'entries of the wrong shape are passed over',
      [
        null,
        7,
        { pid: '10', busy: 50 },
        { pid: 10.5, busy: 50 },
        { pid: 10, busy: -3, memory: 'x' },
      ],
      { '10': [null, null] },
    ],
  ])('%s', (_, answer, expected) => {
    const merged = withGpuUse(rows, gpuUseByPid(answer));
    for (const [pid, [usage, memory]] of Object.entries(expected)) {
      expect(merged.find((r) => r.pid === pid)).toEqual({
        pid,
        gpu_usage: usage,
        gpu_memory: memory,
      });
    }
  });

  it('every row carries both keys, so the columns show', () => {
    const merged = withGpuUse(rows, new Map());
    expect(merged.every((r) => 'gpu_usage' in r && 'gpu_memory' in r)).toBe(true);
  });
});

describe('wantsGpu', () => {
  it.each<[unknown[], boolean]>([
    [['user', 'pid', 'memory'], false],
    [['gpu_usage'], true],
    [['name', 'gpu_memory'], true],
    [[null, 5, 'GPU_USAGE'], false],
  ])('%j → %s', (values, expected) => expect(wantsGpu(values)).toBe(expected));
});
