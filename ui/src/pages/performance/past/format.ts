// Texts of the past graph: times in the desktop's local time zone, and recorded values.
import { formatDecimalUnits } from '../../../shell/units';
import type { HistoryUnit } from '../../../contract';
import { repeatedHourMark } from './ticks';

const two = (n: number) => String(n).padStart(2, '0');

// " UTC+2" after a time of the hour the local clock reads twice (when the clocks go back).
function markOf(t: number): string {
  const mark = repeatedHourMark(t);
  return mark ? ` ${mark}` : '';
}

/** A time of day, local, on the 24-hour clock: "14:03:12" ("02:30:00 UTC+1" when repeated). */
export function clockText(t: number): string {
  const d = new Date(t);
  return `${two(d.getHours())}:${two(d.getMinutes())}:${two(d.getSeconds())}${markOf(t)}`;
}

/** Hours and minutes, local: "14:03" ("02:30 UTC+1" when repeated). */
export function shortClockText(t: number): string {
  const d = new Date(t);
  return `${two(d.getHours())}:${two(d.getMinutes())}${markOf(t)}`;
}

/** A day in the page's language, local: "15 Dec" in English. */
export function dayText(t: number, language: string): string {
  try {
    return new Intl.DateTimeFormat(language, { day: 'numeric', month: 'short' }).format(t);
  } catch {
    // A language code that Intl does not know.
    return new Intl.DateTimeFormat('en', { day: 'numeric', month: 'short' }).format(t);
  }
}

/** Whether two times fall on the same local day. */
export function sameDay(a: number, b: number): boolean {
  const x = new Date(a);
  const y = new Date(b);
  return (
    x.getFullYear() === y.getFullYear() &&
    x.getMonth() === y.getMonth() &&
    x.getDate() === y.getDate()
  );
}

/**
 * A moment of the graph as the pointer readout shows it: the time of day, with the day in front
 * when it is not the day of `now`.
 */
export function momentText(t: number, now: number, language: string): string {
  return sameDay(t, now) ? clockText(t) : `${dayText(t, language)} ${clockText(t)}`;
}

/**
 * A label of the time axis. Ticks a day or more apart name the day; closer ticks the time of
 * day, with seconds only when they are under a minute apart.
 */
export function tickText(t: number, step: number, language: string): string {
  if (step >= 24 * 3_600_000) return dayText(t, language);
  return step < 60_000 ? clockText(t) : shortClockText(t);
}

/** One recorded value with its unit: "37.2 %", "1.5 GB", "12.5 KB/s", "47.0 °C". */
export function valueText(value: number, unit: HistoryUnit, perSecond: string): string {
  if (!Number.isFinite(value)) return '';
  switch (unit) {
    case 'percent':
      return `${value.toFixed(1)} %`;
    case 'bytes':
      return formatDecimalUnits(Math.round(value));
    case 'bytes_per_second':
      return formatDecimalUnits(Math.round(value)) + perSecond;
    case 'celsius':
      return `${value.toFixed(1)} °C`;
  }
  return String(value);
}
