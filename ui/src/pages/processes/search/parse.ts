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
const UNIT_FACTORS = new Map<string, number>([
  ['b', 1 / 1024],
  ['kb', 1],
  ['mb', 1024],
  ['gb', 1024 * 1024],
]);

const isDigitOrPoint = (c: number) => (c >= 48 && c <= 57) || c === 46;
const isLetter = (c: number) => (c >= 65 && c <= 90) || (c >= 97 && c <= 122) || c === 95;
const isWordChar = (c: number) => isLetter(c) || (c >= 48 && c <= 57);
const isBlank = (c: number) => c === 32 || (c >= 9 && c <= 13);

/**
 * Turns a size or speed text ('900 Kb', '1.5 Mb', '12.00 B/s') into kilobytes.
 *
 * The text's first run of digits and points that is followed, after optional blanks, by a unit
 * word gives the number; the word (letters, digits and underscores, so ' B/s' gives 'B') gives
 * the factor, case ignored; an unknown word counts 1. The word has to start with a letter or an
 * underscore: letting it start with a digit would split a bare '900' into 90 and a word '0'.
 * Null or any non-text gives 0; a text with no number and unit word is read as a plain decimal
 * number; a text that is no number at all gives NaN.
 *
 * Scanned by hand rather than with a regular expression: the page reads three of these per
 * process on every refresh.
 */
export function sizeInKb(value: unknown): number {
  if (typeof value !== 'string') return 0;
  const n = value.length;
  let i = 0;
  while (i < n) {
    if (!isDigitOrPoint(value.charCodeAt(i))) {
      i++;
      continue;
    }
    const numberStart = i;
    while (i < n && isDigitOrPoint(value.charCodeAt(i))) i++;
    const numberEnd = i;
    while (i < n && isBlank(value.charCodeAt(i))) i++;
    if (i < n && isLetter(value.charCodeAt(i))) {
      const wordStart = i;
      while (i < n && isWordChar(value.charCodeAt(i))) i++;
      const amount = parseFloat(value.slice(numberStart, numberEnd));
      const factor = UNIT_FACTORS.get(value.slice(wordStart, i).toLowerCase()) ?? 1;
      return amount * factor;
    }
    // No unit word after this run: look for a later one, as a search would.
    i = numberEnd;
  }
  return parseDecimal(value);
}

/** A number for sums: NaN (a text that is no number) counts as 0. */
export function orZero(n: number): number {
  return Number.isNaN(n) ? 0 : n;
}
