import { lighten as polishedLighten } from 'polished';

export type DecimalUnit = 'B' | 'KB' | 'MB' | 'GB';

export interface DecimalAmount {
  value: number;
  unit: DecimalUnit;
}

const PLAIN_DECIMAL = /^[+-]?(\d+\.?\d*|\.\d+)$/;

// Two decimals with trailing zeros dropped: 1.50 -> 1.5, 2.00 -> 2.
function twoDecimals(x: number): number {
  return Number(x.toFixed(2));
}

/**
 * Turns a number of bytes (a number, a text holding a plain decimal number, or nothing) into a
 * value and a unit in steps of 1000: 1500000 -> { value: 1.5, unit: "MB" }.
 * Nothing, 0 and a text that is not a number give { value: 0, unit: "B" }.
 */
export function toDecimalUnits(bytes: number | string | null | undefined): DecimalAmount {
  if (bytes === null || bytes === undefined) return { value: 0, unit: 'B' };
  const n = typeof bytes === 'number' ? bytes : PLAIN_DECIMAL.test(bytes) ? Number(bytes) : NaN;
  if (!Number.isFinite(n) || n === 0) return { value: 0, unit: 'B' };
  if (n >= 1e9) return { value: twoDecimals(n / 1e9), unit: 'GB' };
  if (n >= 1e6) return { value: twoDecimals(n / 1e6), unit: 'MB' };
  if (n >= 1e3) return { value: twoDecimals(n / 1e3), unit: 'KB' };
  return { value: n, unit: 'B' };
}

/** The pair of `toDecimalUnits` as pages print it: the value, a space and the unit ("1.5 MB"). */
export function formatDecimalUnits(bytes: number | string | null | undefined): string {
  const { value, unit } = toDecimalUnits(bytes);
  return `${value} ${unit}`;
}

/**
 * Lightens a CSS colour: adds `amount` (0 to 1) to its HSL lightness, clamped to 0..1, and
 * converts back to RGB with each channel rounded. A colour that cannot be parsed (a hand-edited
 * settings file may hold anything) is returned unchanged rather than breaking the page.
 */
export function lightenColor(color: string, amount: number): string {
  try {
    return polishedLighten(amount, color);
  } catch {
    return color;
  }
}
