import type { Column } from './columns';
import { shadeAmount } from './shading';
import type { Sums } from './sums';
import type { ProcessRow } from '../../../contract';
import { isGroupKey } from '../apps/groupKey';

/**
 * The text of a body cell: CPU cells always end in " %", graphics-card ones when they have a
 * figure (a process that uses no card shows an empty cell); others are empty for null.
 */
export function cellText(key: string, value: unknown): string {
  // A group row of the Apps view has a key in place of a pid, which is no one's to read.
  if (key === 'pid' && typeof value === 'string' && isGroupKey(value)) return '';
  const text = value == null ? '' : String(value);
  if (key === 'cpu_usage') return `${text} %`;
  if (key === 'gpu_usage' && text !== '') return `${text} %`;
  return text;
}

/**
 * For each column, its longest cell text over all rows. Drawn in a hidden row, these keep the
 * column widths those of the whole table while only the rows in view are drawn.
 */
export function longestTexts(columns: readonly Column[], rows: readonly ProcessRow[]): string[] {
  return columns.map((c) => {
    // Lengths only while scanning (a cell text is made once, for the winner): this runs over
    // every row on every refresh.
    let longest: unknown = null;
    let length = -1;
    for (const row of rows) {
      const value = row[c.key];
      const n =
        value == null || (c.key === 'pid' && isGroupKey(String(value))) ? 0 : String(value).length;
      if (n > length) {
        length = n;
        longest = value;
      }
    }
    return rows.length === 0 ? '' : cellText(c.key, longest);
  });
}

/**
 * Whether a body row draws the same with `before` and `after`: every shown cell has the same
 * value and the same shading (the sums move the shading of a cell whose value stayed). Each
 * answer brings new row objects, most of them with the texts they had: those rows need no redraw.
 */
export function sameCells(
  columns: readonly Column[],
  before: { row: ProcessRow; sums: Sums },
  after: { row: ProcessRow; sums: Sums },
): boolean {
  for (const c of columns) {
    const value = after.row[c.key];
    if (before.row[c.key] !== value) return false;
    if (
      c.shade !== 'none' &&
      shadeAmount(c.shade, value, before.sums) !== shadeAmount(c.shade, value, after.sums)
    ) {
      return false;
    }
  }
  return true;
}

/**
 * What a screen reader says for a body row when the keys reach it: the process's name first,
 * then each other shown column's name and text ("firefox, PID 42, Memory 12.00 MB, …"). Empty
 * cells are left out.
 */
export function rowLabel(
  columns: readonly Column[],
  headers: readonly string[],
  row: ProcessRow,
): string {
  const name = row.name == null ? '' : String(row.name);
  const parts = name === '' ? [] : [name];
  columns.forEach((c, i) => {
    if (c.key === 'name' || row[c.key] == null || row[c.key] === '') return;
    parts.push(`${headers[i]} ${cellText(c.key, row[c.key])}`);
  });
  return parts.join(', ');
}
