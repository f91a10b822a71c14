// Display texts of the detail views.
import { rgba } from 'polished';
import { formatDecimalUnits } from '../../shell/units';

/** A figure as text; nothing for a null or missing value. */
export function shown(value: unknown): string {
  return value === null || value === undefined ? '' : String(value);
}

/** A figure followed by a unit or sign; nothing at all when the figure is missing. */
export function withSuffix(value: unknown, suffix: string): string {
  const text = shown(value);
  return text === '' ? '' : text + suffix;
}

/** A clock in kilohertz (text or number) as gigahertz with one decimal: "3600000" gives "3.6 GHz". */
export function kilohertzAsGhz(value: unknown): string {
  if (value === null || value === undefined || value === '') return '';
  const khz = Number(value);
  return Number.isFinite(khz) ? `${(khz / 1e6).toFixed(1)} GHz` : '';
}

/** A byte total as value and unit ("1.5 MB"); a missing total reads as 0. */
export function bytesText(bytes: number | string | null | undefined): string {
  return formatDecimalUnits(bytes ?? 0);
}

/** The last network sample in bytes per second ("1.23 MB/s"), or "0/s" with no sample. */
export function networkSpeedText(history: readonly number[], perSecond: string): string {
  if (history.length === 0) return `0${perSecond}`;
  return formatDecimalUnits(history[history.length - 1]) + perSecond;
}

/** The last disk sample (kilobytes per second) in bytes per second ("12.5 KB/s"), or "0 KB/s". */
export function diskSpeedText(history: readonly number[], perSecond: string): string {
  if (history.length === 0) return `0 KB${perSecond}`;
  return formatDecimalUnits(Math.round(history[history.length - 1] * 1000)) + perSecond;
}

/**
 * The fill under a graph line: the line's colour at about 20% opacity. A #rrggbb colour gets
 * "33" appended; other forms (#rgb, names, rgb()) are converted, so the area never loses its
 * colour because the text could not take a suffix.
 */
export function areaColour(colour: string): string {
  if (/^#[0-9a-fA-F]{6}$/.test(colour)) return `${colour}33`;
  try {
    return rgba(colour, 0.2);
  } catch {
    return colour;
  }
}
