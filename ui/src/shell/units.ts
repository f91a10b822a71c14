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

// Two decimals as the native side prints them (C's printf): an exact half, as 1.125 is, goes
// to the even digit, where toFixed would round it up.
function printfTwoDecimals(x: number): string {
  const hundredths = x * 100;
  const floor = Math.floor(hundredths);
  if (hundredths - floor === 0.5 && floor % 2 === 0) return (floor / 100).toFixed(2);
  return x.toFixed(2);
}

/**
 * A resident size in bytes as the process table writes it: whole KiB up to 1000 ("812 Kb"),
 * then MiB ("500.00 Mb") above 1000 KiB and GiB above 1000000 KiB.
 */
export function processMemoryText(bytes: number): string {
  const kib = Math.floor(Math.max(0, Number.isFinite(bytes) ? bytes : 0) / 1024);
  if (kib > 1_000_000) return `${printfTwoDecimals(kib / 1024 / 1024)} Gb`;
  if (kib > 1_000) return `${printfTwoDecimals(kib / 1024)} Mb`;
  return `${kib} Kb`;
}

/** A speed in bytes per second as the process table writes it: "12.00 Kb/s", "0.00 B/s". */
export function processSpeedText(bytesPerSecond: number): string {
  const v = Number.isFinite(bytesPerSecond) ? bytesPerSecond : 0;
  if (v >= 1024 ** 3) return `${printfTwoDecimals(v / 1024 ** 3)} Gb/s`;
  if (v >= 1024 ** 2) return `${printfTwoDecimals(v / 1024 ** 2)} Mb/s`;
  if (v >= 1024) return `${printfTwoDecimals(v / 1024)} Kb/s`;
  return `${printfTwoDecimals(v)} B/s`;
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
