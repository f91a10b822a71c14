import { describe, expect, it } from 'vitest';
import { longestTexts, sameCells } from './cells';
import { COLUMNS, columnByKey, shownColumns, tableFontSize } from './columns';
import { shadeAmount } from './shading';
import { computeSums, cpuHeaderLine, memoryHeaderLine } from './sums';
import type { ProcessRow } from '../../../contract';
import { OVERSCAN, visibleRange } from './visibleRows';
import { lightenColor } from '../../../shell/units';

const keys = (cols: { key: string }[]) => cols.map((c) => c.key);

describe('shownColumns', () => {
  const row = { pid: '1', name: 'init', user: 'root', memory: '1 Mb', cpu_usage: null };

  it.each<[string[], ProcessRow[], string[]]>([
    [['memory', 'pid', 'name'], [row], ['pid', 'name', 'memory']],
    // a null value counts as carried
    [['cpu_usage', 'user'], [row], ['user', 'cpu_usage']],
    // keys no row carries, unknown keys and repeats are dropped
    [['state', 'bogus', 'pid', 'pid'], [row], ['pid']],
    [['pid'], [], []],
    // carried by any row, not only the first
    [
      ['state', 'pid'],
      [{ pid: '1' }, { pid: '2', state: 'Running' }],
      ['pid', 'state'],
    ],
  ])('%j', (setting, rows, expected) => {
    expect(keys(shownColumns(setting, rows))).toEqual(expected);
  });

  it.each([
    [7, 11.5],
    [8, 11],
    [11, 11],
    [3, 13.5],
  ])('%d columns are drawn at %dpx', (n, px) => {
    expect(tableFontSize(n)).toBe(px);
  });
});

describe('sums and header lines', () => {
  it('adds every row, counting null and unparsable texts as 0', () => {
    const sums = computeSums([
      {
        pid: '1',
        cpu_usage: '12.5',
        memory: '1.5 Mb',
        read_disk_usage: '512.00 B',
        write_disk_usage: 'N/A',
      },
      {
        pid: '2',
        cpu_usage: '30',
        memory: '900 Kb',
        read_disk_usage: null,
        write_disk_usage: '2.00 Kb',
      },
      { pid: '3', cpu_usage: null, memory: 'N/A' },
    ]);
    expect(sums).toEqual({ memory: 2436, read: 0.5, write: 2, cpu: 42.5 });
    expect(cpuHeaderLine(sums)).toBe('43%');
  });

  it.each([
    ['37.5', '37.5%'],
    [null, null],
  ])('memory line of %j is %j', (total, line) => {
    expect(memoryHeaderLine(total)).toBe(line);
  });
});

describe('shadeAmount', () => {
  const sums = { memory: 100, read: 0, write: 1000, cpu: 0 };

  it.each<[Parameters<typeof shadeAmount>[0], unknown, number]>([
    ['cpu', '25', 0.15],
    ['cpu', '8', 0.1],
    ['cpu', '4', 0.05],
    ['cpu', '3.00', 0],
    ['cpu', '2', 0],
    ['cpu', null, 0],
    ['memory', '12 Kb', 0.15], // 12% of the memory sum
    ['memory', '7 Kb', 0.1],
    ['memory', '3 Kb', 0],
    ['memory', 'N/A', 0],
    ['read', '0.2 Kb', 0.15], // a read sum of 0 counts as 1: 20%
    ['write', '60 Kb', 0.1],
    ['none', '99', 0],
  ])('%s %j is lightened by %d', (rule, value, amount) => {
    expect(shadeAmount(rule, value, sums)).toBe(amount);
  });
});

describe('shaded colours', () => {
  const sums = { memory: 0, read: 0, write: 0, cpu: 0 };
  it.each([
    ['25', '#535353'],
    ['8', '#474747'],
    ['4', '#3a3a3a'],
  ])('a CPU cell of %s on #2d2d2d is drawn %s', (value, colour) => {
    expect(lightenColor('#2d2d2d', shadeAmount('cpu', value, sums))).toBe(colour);
  });
});

describe('longestTexts', () => {
  const cols = ['name', 'cpu_usage', 'memory'].map((k) => columnByKey(k)!);
  it.each<[string, ProcessRow[], string[]]>([
    [
      'the first of the longest wins',
      [
        { name: 'ab', cpu_usage: '1.00', memory: '1 Kb' },
        { name: 'cd', cpu_usage: '12.50', memory: '10 Kb' },
      ],
      ['ab', '12.50 %', '10 Kb'],
    ],
    [
      'null reads as empty, CPU keeps its %',
      [{ name: null, cpu_usage: null, memory: null }],
      ['', ' %', ''],
    ],
    ['no rows', [], ['', '', '']],
  ])('%s', (_, rows, expected) => {
    expect(longestTexts(cols, rows)).toEqual(expected);
  });
});

describe('sameCells', () => {
  const sums = { memory: 100, read: 0, write: 0, cpu: 0 };
  const row = { pid: '1', name: 'init', memory: '6 Kb', cpu_usage: '1.00', state: 'Sleeping' };
  const shown = ['pid', 'name', 'memory', 'cpu_usage'].map((k) => columnByKey(k)!);
  it.each<[string, ProcessRow, typeof sums, boolean]>([
    ['a new object with the same texts', { ...row }, sums, true],
    ['a field that is not shown changed', { ...row, state: 'Running' }, sums, true],
    ['a shown text changed', { ...row, cpu_usage: '4.00' }, sums, false],
    ['the sums moved the shading (6% to 3%)', row, { ...sums, memory: 200 }, false],
    ['the sums moved, the shading stayed', row, { ...sums, memory: 110 }, true],
  ])('%s: %s', (_, after, afterSums, same) => {
    expect(sameCells(shown, { row, sums }, { row: after, sums: afterSums })).toBe(same);
  });
  it('compares every column it is given', () => {
    expect(sameCells(COLUMNS, { row, sums }, { row: { ...row, user: 'root' }, sums })).toBe(false);
  });
});

describe('visibleRange', () => {
  it.each([
    // top, height, pitch, count → start, end (OVERSCAN rows on each side)
    [0, 300, 30, 5000, 0, 10 + OVERSCAN],
    [3000, 300, 30, 5000, 100 - OVERSCAN, 110 + OVERSCAN],
    [149_700, 300, 30, 5000, 4990 - OVERSCAN, 5000],
    [0, 300, 30, 3, 0, 3],
    [9000, 300, 30, 3, 3, 3], // scrolled past a list that shrank
    [0, 300, 0, 5, 0, 5], // no pitch measured yet
  ])('top %d height %d pitch %d of %d rows', (top, height, pitch, count, start, end) => {
    expect(visibleRange(top, height, pitch, count)).toEqual({ start, end });
  });
});
