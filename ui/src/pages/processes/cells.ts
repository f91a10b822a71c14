import type { Column } from './columns';
import type { ProcessRow } from './types';

/** The text of a body cell: CPU cells always end in " %", others are empty for null. */
export function cellText(key: string, value: unknown): string {
  const text = value == null ? '' : String(value);
  return key === 'cpu_usage' ? `${text} %` : text;
}

/**
 * For each column, its longest cell text over all rows. Drawn in a hidden row, these keep the
 * column widths those of the whole table while only the rows in view are drawn.
 */
export function longestTexts(columns: readonly Column[], rows: readonly ProcessRow[]): string[] {
  return columns.map((c) => {
    let longest = '';
    for (const row of rows) {
      const text = cellText(c.key, row[c.key]);
      if (text.length > longest.length) longest = text;
    }
    return longest;
  });
}
