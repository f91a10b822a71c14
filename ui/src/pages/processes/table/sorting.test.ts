import { describe, expect, it } from 'vitest';
import { nextSort, sortRows } from './sorting';
import type { SortState } from '../types';
import type { ProcessRow } from '../../../contract';

const pids = (rows: readonly ProcessRow[]) => rows.map((r) => r.pid);

describe('sortRows', () => {
  const rows: ProcessRow[] = [
    { pid: '10', ppid: '2', name: 'beta', memory: '1.5 Mb', cpu_usage: '2.50' },
    { pid: '9', ppid: null, name: 'Alpha', memory: '900 Kb', cpu_usage: '10.00' },
    { pid: '100', ppid: '1', name: 'gamma', memory: null, cpu_usage: null },
    { pid: '2', ppid: '10', name: '_under', memory: '2.00 Gb', cpu_usage: '0.00' },
  ];

  it.each<[SortState, string[]]>([
    // integer rule: 9 before 10, a null ppid sorts as 0
    [{ key: 'pid', direction: 'asc' }, ['2', '9', '10', '100']],
    [{ key: 'pid', direction: 'desc' }, ['100', '10', '9', '2']],
    [{ key: 'ppid', direction: 'asc' }, ['9', '100', '10', '2']],
    // size rule: null 0 < 900 Kb < 1.5 Mb (1536 Kb) < 2 Gb
    [{ key: 'memory', direction: 'asc' }, ['100', '9', '10', '2']],
    [{ key: 'memory', direction: 'desc' }, ['2', '10', '9', '100']],
    // decimal rule: null as 0 ties with 0.00, so only the order of the others is fixed
    [{ key: 'cpu_usage', direction: 'desc' }, ['9', '10']],
    // text rule: lower-cased, compared by character codes ('_' is 95, before 'a')
    [{ key: 'name', direction: 'asc' }, ['2', '9', '10', '100']],
  ])('%j', (sort, expected) => {
    const sorted = pids(sortRows(rows, sort));
    expect(sorted.slice(0, expected.length)).toEqual(expected);
  });

  it('leaves its input alone and keeps rows with an unparsable key', () => {
    const odd: ProcessRow[] = [{ pid: '1', memory: 'N/A' }, ...rows];
    const before = pids(odd);
    const sorted = sortRows(odd, { key: 'memory', direction: 'asc' });
    expect(pids(odd)).toEqual(before);
    expect(new Set(pids(sorted))).toEqual(new Set(before));
  });
});

describe('nextSort', () => {
  it('starts a new column ascending and alternates on further clicks', () => {
    let sort: SortState = { key: 'memory', direction: 'desc' };
    const seen: string[] = [];
    for (const key of ['pid', 'pid', 'pid', 'name', 'memory']) {
      sort = nextSort(sort, key);
      seen.push(`${sort.key} ${sort.direction}`);
    }
    expect(seen).toEqual(['pid asc', 'pid desc', 'pid asc', 'name asc', 'memory asc']);
  });

  it('turns the starting memory-descending sort ascending on a click on memory', () => {
    expect(nextSort({ key: 'memory', direction: 'desc' }, 'memory')).toEqual({
      key: 'memory',
      direction: 'asc',
    });
  });
});
