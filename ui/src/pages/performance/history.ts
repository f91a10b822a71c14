/** Longest CPU, memory, GPU and network histories, and the number of points a graph shows. */
export const SHORT_HISTORY = 20;
/** Longest read and write history of one disk. */
export const DISK_HISTORY = 100;

/** A new list: `list` with `value` appended, keeping only its last `limit` numbers. */
export function appendBounded(list: readonly number[], value: number, limit: number): number[] {
  const keep = Math.max(0, limit - 1);
  const next = list.length > keep ? list.slice(list.length - keep) : list.slice();
  next.push(value);
  return next;
}

/** The last `count` numbers of `list` (all of it when shorter). */
export function lastOf(list: readonly number[], count: number): number[] {
  return list.length > count ? list.slice(list.length - count) : list.slice();
}

/**
 * The leading whole number of a text such as '45 %' or '7%': NaN when the text does not begin
 * with a digit, which the graph draws as a gap.
 */
export function leadingInteger(text: string | null | undefined): number {
  const digits = /^\d+/.exec(text ?? '');
  return digits ? Number(digits[0]) : Number.NaN;
}

/**
 * A speed or amount sent as decimal text ('12.5', '1234567'), or as a number, read as a number;
 * 0 when it does not read as one.
 */
export function decimalOrZero(value: unknown): number {
  let n = Number.NaN;
  if (typeof value === 'number') n = value;
  else if (typeof value === 'string' && /^\s*[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?\s*$/.test(value))
    n = Number(value);
  return Number.isFinite(n) ? n : 0;
}
