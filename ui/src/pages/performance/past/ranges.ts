// The range control of the performance page: Live (the page's own short histories) or a
// stretch of the recorded history ending now.

export type RangeKey = 'live' | '15m' | '1h' | '24h' | '7d' | '30d';

const MINUTE = 60_000;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;

/** Every range in the order the control shows them, with its length (0 for Live). */
export const RANGES: readonly { key: RangeKey; ms: number }[] = [
  { key: 'live', ms: 0 },
  { key: '15m', ms: 15 * MINUTE },
  { key: '1h', ms: HOUR },
  { key: '24h', ms: DAY },
  { key: '7d', ms: 7 * DAY },
  { key: '30d', ms: 30 * DAY },
];

export type PastRange = Exclude<RangeKey, 'live'>;

export function isPast(range: RangeKey): range is PastRange {
  return range !== 'live';
}

export function rangeLength(range: PastRange): number {
  return RANGES.find((r) => r.key === range)?.ms ?? 0;
}

/** The stretch of time a past range shows when looked at `now`: it ends at `now`. */
export function rangeWindow(range: PastRange, now: number): { from: number; to: number } {
  return { from: now - rangeLength(range), to: now };
}

/** The most points `get_history` may answer per series. */
export const MAX_POINTS = 1000;

/**
 * How many points to ask for: one per pixel of the graph's width (more could not be drawn), at
 * least 50 and at most the native side's limit. A graph not laid out yet (no width) asks for the
 * most.
 */
export function pointsFor(graphWidth: number): number {
  if (!Number.isFinite(graphWidth) || graphWidth <= 0) return MAX_POINTS;
  return Math.min(MAX_POINTS, Math.max(50, Math.round(graphWidth)));
}

/**
 * How often a shown past range asks again, so its right edge follows the clock: every sample
 * period for the short ranges, and for the long ones about when a new bucket of the graph fills
 * (a 30-day range gains one point every 45 minutes or so).
 */
export function refreshPeriod(range: PastRange, samplePeriod: number, points: number): number {
  const period = Number.isFinite(samplePeriod) && samplePeriod > 0 ? samplePeriod : 2000;
  return Math.max(period, Math.round(rangeLength(range) / Math.max(points, 1)));
}
