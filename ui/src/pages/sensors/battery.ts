import type { BatteryData } from '../../contract';

/** How a battery line ends after its value. */
export type LineSuffix = '%' | ' Wh' | ' °C' | 'minutes' | '';

export interface BatteryLine {
  field: keyof BatteryData;
  /** The translation key of the label. */
  label: string;
  value: string | number;
  suffix: LineSuffix;
}

const LINES: { field: keyof BatteryData; suffix: LineSuffix }[] = [
  { field: 'percentage', suffix: '%' },
  { field: 'model', suffix: '' },
  { field: 'state', suffix: '' },
  { field: 'cycle_count', suffix: '' },
  { field: 'energy', suffix: ' Wh' },
  { field: 'time_to_full', suffix: 'minutes' },
  { field: 'technology', suffix: '' },
  { field: 'time_to_empty', suffix: 'minutes' },
  { field: 'temperature', suffix: ' °C' },
  { field: 'state_of_health', suffix: '%' },
];

/**
 * The lines of one battery, in display order. A field that is missing, null, 0 or empty has no
 * line at all (a battery that is not charging has no time to full, one new from the shop no
 * cycles).
 */
export function batteryLines(battery: Partial<Record<keyof BatteryData, unknown>>): BatteryLine[] {
  const lines: BatteryLine[] = [];
  for (const { field, suffix } of LINES) {
    const value = battery[field];
    if (
      typeof value === 'number'
        ? value === 0 || Number.isNaN(value)
        : typeof value !== 'string' || value === ''
    ) {
      continue;
    }
    lines.push({ field, label: `battery.${field}`, value: value as string | number, suffix });
  }
  return lines;
}

/**
 * The fill's height in percent of the body's inner height: 94% for a full battery, leaving as much
 * free at the top as at the bottom. A percentage outside 0 to 100 is held to that range so the fill
 * never leaves the body.
 */
export function fillHeightPercent(percentage: unknown): number {
  const p = typeof percentage === 'number' && Number.isFinite(percentage) ? percentage : 0;
  return (Math.min(100, Math.max(0, p)) * 94) / 100;
}

/**
 * The frame colour at 80% opacity: the colour text followed by "CC". A three-digit colour is
 * written out first ("#fff" becomes "#ffffffCC"); a colour that is not a hexadecimal text is left
 * as it is, fully opaque, rather than made invalid.
 */
export function frameColor(color: string): string {
  if (/^#[0-9a-f]{6}$/i.test(color)) return `${color}CC`;
  if (/^#[0-9a-f]{3}$/i.test(color)) return `#${[...color.slice(1)].map((c) => c + c).join('')}CC`;
  return color;
}
