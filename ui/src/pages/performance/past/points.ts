// From the points of `get_history` to what the past graph draws, and back from a position on
// the graph to the point there.
import type { HistoryPoint } from '../../../contract';

/** A point with values: the mean, least and greatest sample of its time bucket. */
export interface DrawnPoint {
  t: number;
  avg: number;
  min: number;
  max: number;
}

/** Drawn points with the breaks of the line: null where the line stops and starts again. */
export type Line = (DrawnPoint | null)[];

function isNumber(v: unknown): v is number {
  return typeof v === 'number' && Number.isFinite(v);
}

/**
 * The longest step between two points that is still drawn as a line. Wider steps are gaps: the
 * machine was off or nothing recorded. Buckets narrower than the sampling period leave some
 * empty at random, so the limit is never below a few periods.
 */
export function gapLimit(samplePeriod: number, from: number, to: number, points: number): number {
  const bucket = points > 0 ? (to - from) / points : 0;
  return 2.5 * Math.max(samplePeriod, bucket);
}

/**
 * How long the time bucket of each point `get_history` answers lasts, as the native side cuts
 * them: the range shared by the points asked for, rounded up, and never shorter than a sample.
 */
export function bucketWidth(
  samplePeriod: number,
  from: number,
  to: number,
  points: number,
): number {
  const period = Number.isFinite(samplePeriod) && samplePeriod > 0 ? samplePeriod : 2000;
  return Math.max(period, points > 0 ? Math.ceil((to - from) / points) : 0);
}

/**
 * The points of one series as the graph draws them: oldest first, the points without values
 * left out, and a break (null) wherever two neighbours lie more than `limit` apart. A point with
 * only a mean stands for its own least and greatest; bounds out of order are put in order.
 */
export function toLine(points: readonly HistoryPoint[], limit: number): Line {
  const kept: DrawnPoint[] = [];
  for (const p of points) {
    if (!p || !isNumber(p.t) || !isNumber(p.avg)) continue;
    const min = isNumber(p.min) ? p.min : p.avg;
    const max = isNumber(p.max) ? p.max : p.avg;
    kept.push({
      t: p.t,
      avg: p.avg,
      min: Math.min(min, max, p.avg),
      max: Math.max(min, max, p.avg),
    });
  }
  kept.sort((a, b) => a.t - b.t);
  const line: Line = [];
  for (const [i, p] of kept.entries()) {
    if (i > 0 && p.t - kept[i - 1].t > limit) line.push(null);
    line.push(p);
  }
  return line;
}

/** Whether a line has anything to draw. */
export function hasValues(line: Line): boolean {
  return line.some((p) => p !== null);
}

/**
 * The drawn point nearest to time `t`, or null when the nearest lies more than half of `limit`
 * away (the pointer is over a gap, or off the line's ends).
 */
export function nearestPoint(line: Line, t: number, limit: number): DrawnPoint | null {
  let best: DrawnPoint | null = null;
  for (const p of line) {
    if (p && (best === null || Math.abs(p.t - t) < Math.abs(best.t - t))) best = p;
  }
  if (best === null || Math.abs(best.t - t) > limit / 2) return null;
  return best;
}

/** The greatest value of a line and its time: where a spike is. */
export function peakOf(line: Line): DrawnPoint | null {
  let best: DrawnPoint | null = null;
  for (const p of line) if (p && (best === null || p.max > best.max)) best = p;
  return best;
}

/**
 * For each entry of `line`, the time its stretch of line (the points between two breaks) spans:
 * 0 for a point alone, and for a null the span of nothing. A stretch a few pixels wide or less
 * draws no line a person can see, so its points are drawn as dots.
 */
export function stretchSpans(line: Line): number[] {
  const spans = new Array<number>(line.length).fill(0);
  let start = 0;
  for (let i = 0; i <= line.length; i++) {
    if (i < line.length && line[i] !== null) continue;
    const first = line[start];
    const last = line[i - 1];
    if (i > start && first && last) spans.fill(last.t - first.t, start, i);
    start = i + 1;
  }
  return spans;
}
