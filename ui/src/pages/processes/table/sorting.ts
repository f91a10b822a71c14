import { columnByKey, type SortRule } from './columns';
import { parseDecimal, parseLeadingInteger, sizeInKb } from '../search/parse';
import type { SortState } from '../types';
import type { ProcessRow } from '../../../contract';

type Key = number | string;

/** A row's key for one sort rule. Missing and null fields read as '0' (or '' for text). */
export function sortKey(rule: SortRule, value: unknown): Key {
  const text = value == null ? null : value;
  switch (rule) {
    case 'size':
      return sizeInKb(text ?? '0');
    case 'integer':
      return parseLeadingInteger(text ?? '0');
    case 'decimal':
      return parseDecimal(text ?? '0');
    case 'text':
      return text == null ? '' : String(text).toLowerCase();
  }
}

// Numbers that are not a number sort below every number, so the comparison stays a total
// order (the browser's sort misbehaves on a comparator that is not consistent).
function compareKeys(a: Key, b: Key): number {
  if (typeof a === 'number' && typeof b === 'number') {
    const aNaN = Number.isNaN(a);
    const bNaN = Number.isNaN(b);
    if (aNaN || bNaN) return aNaN === bNaN ? 0 : aNaN ? -1 : 1;
    return a - b;
  }
  // Text compares by character codes, not by the locale's collation.
  return a < b ? -1 : a > b ? 1 : 0;
}

/**
 * The rows sorted by one column; a new list, the input is left alone. Each row's key is
 * computed once, not on every comparison. A column the table does not know sorts as text.
 */
export function sortRows(rows: readonly ProcessRow[], sort: SortState): ProcessRow[] {
  const rule = columnByKey(sort.key)?.sort ?? 'text';
  const sign = sort.direction === 'asc' ? 1 : -1;
  const keyed = rows.map((row) => ({ row, key: sortKey(rule, row[sort.key]) }));
  keyed.sort((a, b) => sign * compareKeys(a.key, b.key));
  return keyed.map((k) => k.row);
}

/**
 * The sort after a click on a header: that column, descending only when it already was
 * the sort column ascending. A new column always starts ascending; further clicks alternate.
 */
export function nextSort(current: SortState, clicked: string): SortState {
  const direction = current.key === clicked && current.direction === 'asc' ? 'desc' : 'asc';
  return { key: clicked, direction };
}
