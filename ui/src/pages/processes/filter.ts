import type { ProcessRow } from '../../contract';

/** A field as the search sees it: numbers in decimal, null (and a missing value) as 'null'. */
export function fieldText(value: unknown): string {
  if (value == null) return 'null';
  if (typeof value === 'object') return JSON.stringify(value);
  return String(value);
}

/**
 * The rows of which at least one field, any field and not only the shown columns,
 * contains the search text, case ignored on both sides. An empty search keeps every row
 * (and gives back the same list, so a memoised table sees no change).
 */
export function filterRows(rows: readonly ProcessRow[], search: string): readonly ProcessRow[] {
  if (search === '') return rows;
  const needle = search.toLowerCase();
  return rows.filter((row) => {
    for (const key in row) {
      if (fieldText(row[key]).toLowerCase().includes(needle)) return true;
    }
    return false;
  });
}
