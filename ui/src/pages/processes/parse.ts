// Readers that turn the native side's display texts back into numbers for sorting,
// sums and shading. Every reader answers NaN for a text that holds no number.

const DECIMAL = /^\s*[+-]?(\d+\.?\d*|\.\d+)(e[+-]?\d+)?\s*$/i;

/** Reads a whole text as a decimal number ('3.25' → 3.25); anything else is NaN. */
export function parseDecimal(value: unknown): number {
  if (typeof value === 'number') return value;
  if (typeof value !== 'string' || !DECIMAL.test(value)) return NaN;
  return Number(value);
}

/** Reads the leading decimal integer of a text ('42' → 42, '9x' → 9, 'x' → NaN). */
export function parseLeadingInteger(value: unknown): number {
  if (typeof value === 'number') return Math.trunc(value);
  if (typeof value !== 'string') return NaN;
  return parseInt(value, 10);
}

// Factors to kilobytes (1024 bytes) of the unit words the native side writes.
const UNIT_FACTORS: Record<string, number> = {
  b: 1 / 1024,
  kb: 1,
  mb: 1024,
  gb: 1024 * 1024,
};

// A number, optional blanks, then a unit word. The word has to start with a letter or an
// underscore: letting it start with a digit would split a bare '900' into 90 and a word '0'.
// ' B/s' gives the word 'B' because the slash ends the word.
const SIZE = /([\d.]+)\s*([A-Za-z_]\w*)/;

/**
 * Turns a size or speed text ('900 Kb', '1.5 Mb', '12.00 B/s') into kilobytes.
 * Null or any non-text gives 0; a text with no number and unit word is read as a plain
 * decimal number; a text that is no number at all gives NaN.
 */
export function sizeInKb(value: unknown): number {
  if (typeof value !== 'string') return 0;
  const match = SIZE.exec(value);
  if (!match) return parseDecimal(value);
  const amount = parseFloat(match[1]);
  const factor = UNIT_FACTORS[match[2].toLowerCase()] ?? 1;
  return amount * factor;
}

/** A number for sums: NaN (a text that is no number) counts as 0. */
export function orZero(n: number): number {
  return Number.isNaN(n) ? 0 : n;
}
