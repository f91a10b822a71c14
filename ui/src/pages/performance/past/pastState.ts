// What a past graph shows, from the answers of `get_history_span` and `get_history`.
import { bucketWidth, gapLimit, hasValues, toLine, type Line } from './points';
import type { HistorySeries, HistorySpan, HistoryUnit, MomentQuery } from '../../../contract';
import { recordedSeries, type ViewSeries } from './series';

export interface DrawnSeries {
  name: string;
  unit: HistoryUnit;
  /** The translation key of its label. */
  label: string;
  line: Line;
}

export type PastState =
  /** Before the first answer. */
  | { kind: 'loading' }
  /** The history cannot be read: the native side's reason. */
  | { kind: 'unavailable'; problem: string }
  /** The history works but has no series of this device. */
  | { kind: 'not_recorded' }
  /** The device is recorded, but nothing falls in the range. */
  | { kind: 'nothing' }
  | {
      kind: 'ready';
      from: number;
      to: number;
      /** Neighbours further apart than this are drawn with a gap between them. */
      limit: number;
      /** The history's sampling period. */
      period: number;
      /** How long a drawn point's time bucket lasts, from its time (the bucket's start). */
      bucket: number;
      series: DrawnSeries[];
    };

/**
 * The series to ask `get_history` for over `from`..`to`, or the state to show when there is
 * nothing to ask: a history that cannot be read, a device it does not record, a range that its
 * samples do not reach.
 */
export function historyRequest(
  span: HistorySpan,
  wanted: ViewSeries | null,
  range: { from: number; to: number },
): { ask: string[] } | PastState {
  if (span.problem !== null && span.problem !== undefined) {
    return { kind: 'unavailable', problem: String(span.problem) };
  }
  const names = wanted ? recordedSeries(wanted, Array.isArray(span.series) ? span.series : []) : [];
  if (span.oldest === null || span.newest === null) return { kind: 'nothing' };
  if (names.length === 0) return { kind: 'not_recorded' };
  if (span.newest < range.from || span.oldest > range.to) return { kind: 'nothing' };
  return { ask: names };
}

/** The state of a graph once `get_history` has answered `answer` for `from`..`to`. */
export function pastState(
  span: HistorySpan,
  wanted: ViewSeries,
  answer: readonly HistorySeries[],
  window: { from: number; to: number; points: number },
): PastState {
  const limit = gapLimit(span.period_ms, window.from, window.to, window.points);
  const series: DrawnSeries[] = [];
  for (const s of Array.isArray(answer) ? answer : []) {
    const at = wanted.names.indexOf(s?.name);
    if (at < 0) continue;
    series.push({
      name: s.name,
      unit: s.unit,
      label: wanted.labels[at],
      line: toLine(Array.isArray(s.points) ? s.points : [], limit),
    });
  }
  series.sort((a, b) => wanted.names.indexOf(a.name) - wanted.names.indexOf(b.name));
  if (!series.some((s) => hasValues(s.line))) return { kind: 'nothing' };
  const bucket = bucketWidth(span.period_ms, window.from, window.to, window.points);
  const period = Number.isFinite(span.period_ms) && span.period_ms > 0 ? span.period_ms : 2000;
  return { kind: 'ready', from: window.from, to: window.to, limit, period, bucket, series };
}

/**
 * What to ask `get_processes_at` for the drawn point at `t`: where its bucket holds several
 * samples, the one of them where the primary series peaked (the top the band draws there);
 * where each point is one sample, the sample nearest `t`.
 */
export function momentQuery(state: PastState, t: number): MomentQuery {
  if (state.kind !== 'ready' || !(state.bucket > state.period)) return { time: Math.round(t) };
  const from = Math.round(t);
  return { from, to: from + state.bucket, series: state.series[0].name };
}
