import type { ProcessRow } from '../../../contract';

/** How a column's values compare when the table is sorted by it. */
export type SortRule = 'text' | 'integer' | 'decimal' | 'size';

/** Which sum a column's cells are shaded against, if any. */
export type ShadeRule = 'none' | 'cpu' | 'memory' | 'read' | 'write';

export interface Column {
  key: string;
  /** Translation key of the header text. */
  label: string;
  sort: SortRule;
  shade: ShadeRule;
}

const column = (key: string, sort: SortRule, shade: ShadeRule): Column => ({
  key,
  label: `proc.table_value_${key}`,
  sort,
  shade,
});

/** Every column the table knows, in the order it always shows them. */
export const COLUMNS: readonly Column[] = [
  column('user', 'text', 'none'),
  column('pid', 'integer', 'none'),
  column('ppid', 'integer', 'none'),
  column('name', 'text', 'none'),
  column('state', 'text', 'none'),
  column('memory', 'size', 'memory'),
  column('cpu_usage', 'decimal', 'cpu'),
  column('read_disk_usage', 'size', 'read'),
  column('write_disk_usage', 'size', 'write'),
  column('read_disk_speed', 'size', 'read'),
  column('write_disk_speed', 'size', 'write'),
  column('gpu_usage', 'decimal', 'none'),
  column('gpu_memory', 'size', 'none'),
];

const BY_KEY = new Map(COLUMNS.map((c) => [c.key, c]));

export function columnByKey(key: string): Column | undefined {
  return BY_KEY.get(key);
}

/**
 * The columns to draw: the chosen keys that at least one row carries (a null value counts
 * as carried), in the fixed display order whatever the order of the setting. Unknown keys
 * and keys no row carries are dropped.
 */
export function shownColumns(
  tableValues: readonly unknown[],
  rows: readonly ProcessRow[],
): Column[] {
  const chosen = new Set(tableValues);
  const wanted = COLUMNS.filter((c) => chosen.has(c.key));
  return wanted.filter((c) => rows.some((row) => Object.prototype.hasOwnProperty.call(row, c.key)));
}

/** Text size of the header and the body in pixels: smaller as more columns are shown. */
export function tableFontSize(columnCount: number): number {
  return 15 - Math.min(4, columnCount / 2);
}
