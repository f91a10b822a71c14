import { describe, expect, it } from 'vitest';
import { searchRows } from './search/query';
import { processKey, selectedPosition, toggleSelection } from './selection';
import { sortRows } from './table/sorting';
import type { ProcessRow } from '../../contract';

const a = { pid: '10', name: 'alpha', memory: '20.00 Mb' };
const b = { pid: '11', name: 'beta', memory: '10.00 Mb' };
const c = { pid: '12', name: 'gamma', memory: '5.00 Mb' };

describe('processKey', () => {
  it.each<[ProcessRow, string | null]>([
    [{ pid: '42' }, '42'],
    [{ pid: 42 }, '42'],
    [{ pid: '' }, null],
    [{ pid: null }, null],
    [{ name: 'no pid' }, null],
    [{ pid: Number.NaN }, null],
  ])('%j is %j', (row, key) => {
    expect(processKey(row)).toBe(key);
  });
});

describe('toggleSelection', () => {
  it.each<[string, string | null, ProcessRow, string | null]>([
    ['a click selects the process', null, a, '10'],
    ['a click on another row moves the selection to it', '10', b, '11'],
    ['a click on the selected row ends the selection', '10', a, null],
    ['a row without a pid leaves the selection as it was', '10', { name: 'x' }, '10'],
  ])('%s', (_, current, row, next) => {
    expect(toggleSelection(current, row)).toBe(next);
  });
});

describe('selectedPosition', () => {
  const bySize = (rows: ProcessRow[]) => sortRows(rows, { key: 'memory', direction: 'desc' });

  it('follows the process when a refresh swaps it with its neighbour', () => {
    const before = bySize([a, b, c]);
    expect(selectedPosition(before, '10')).toBe(0);
    // The next answer: beta grew past alpha; the row at position 0 is now another process.
    const after = bySize([{ ...a }, { ...b, memory: '30.00 Mb' }, { ...c }]);
    expect(after[0].pid).toBe('11');
    expect(selectedPosition(after, '10')).toBe(1);
  });

  it('follows the process through a new sort and a filter that keeps it', () => {
    const byName = sortRows([a, b, c], { key: 'name', direction: 'desc' });
    expect(selectedPosition(byName, '10')).toBe(2);
    expect(selectedPosition(searchRows(byName, 'ALPH'), '10')).toBe(0);
  });

  it.each<[string, ProcessRow[], string | null]>([
    ['nothing is selected', [a, b], null],
    ['the process ended', [b, c], '10'],
    ['the filter hides it', searchRows([a, b, c], 'gam') as ProcessRow[], '10'],
    ['the list is empty', [], '10'],
  ])('is null when %s', (_, displayed, selection) => {
    expect(selectedPosition(displayed, selection)).toBeNull();
  });

  it('matches a numeric pid with its text', () => {
    expect(selectedPosition([{ pid: 7 }, { pid: 10 }], '10')).toBe(1);
  });
});
