// A hidden window asks nothing, so the live graphs miss the samples of that time. When it is
// shown again the recorded history fills them in: the series the live graphs draw are asked for
// over the hidden span and put in the histories as the samples the page would have taken.
import type { HistoryPoint } from '../../contract';
import { DISK_HISTORY, SHORT_HISTORY } from './history';
import { viewInterface, type NetworkState, type PerformanceState } from './state';

/** The recorded series each live history is filled from, by the history's place in the state. */
export interface GapSeries {
  cpu: string;
  gpu: string | null;
  wifi: { down: string; up: string } | null;
  ethernet: { down: string; up: string } | null;
  disks: { name: string; read: string; write: string }[];
}

/** The samples missed while hidden: `count` instants, each series' values at them by name. */
export interface Gap {
  count: number;
  values: ReadonlyMap<string, readonly number[]>;
}

function networkSeries(s: PerformanceState, kind: 'wifi' | 'ethernet') {
  const name = viewInterface(s, kind);
  return name === '' ? null : { down: `net/${name}/down`, up: `net/${name}/up` };
}

/** The recorded series behind the histories the page keeps now. */
export function gapSeries(s: PerformanceState): GapSeries {
  return {
    cpu: 'cpu',
    gpu: s.gpu && 'utilization' in s.gpu ? 'gpu/utilization' : null,
    wifi: networkSeries(s, 'wifi'),
    ethernet: networkSeries(s, 'ethernet'),
    disks: [...s.disks.keys()].map((name) => ({
      name,
      read: `disk/${name}/read`,
      write: `disk/${name}/write`,
    })),
  };
}

/** Every name of `series`, once each. */
export function gapSeriesNames(series: GapSeries): string[] {
  const names = [series.cpu];
  if (series.gpu) names.push(series.gpu);
  for (const n of [series.wifi, series.ethernet]) if (n) names.push(n.down, n.up);
  for (const d of series.disks) names.push(d.read, d.write);
  return [...new Set(names)];
}

/**
 * The values of `points` (oldest first) at `count` instants `periodMs` apart, the first one
 * period after `from`: each instant takes the mean of the point nearest to it, when that point
 * lies within `reachMs` and is not a gap; otherwise NaN, which a graph draws as a gap.
 */
export function resample(
  points: readonly HistoryPoint[],
  from: number,
  periodMs: number,
  count: number,
  reachMs: number,
): number[] {
  const out: number[] = [];
  let i = 0;
  for (let k = 1; k <= count; k++) {
    const at = from + k * periodMs;
    while (i + 1 < points.length && Math.abs(points[i + 1].t - at) <= Math.abs(points[i].t - at))
      i++;
    const p = points[i] as HistoryPoint | undefined;
    out.push(p && p.avg !== null && Math.abs(p.t - at) <= reachMs ? p.avg : Number.NaN);
  }
  return out;
}

function appendAll(list: readonly number[], values: readonly number[], limit: number): number[] {
  const all = [...list, ...values];
  return all.length > limit ? all.slice(all.length - limit) : all;
}

function valuesOf(gap: Gap, name: string | undefined, shape: (v: number) => number): number[] {
  const values = name === undefined ? undefined : gap.values.get(name);
  return Array.from({ length: gap.count }, (_, k) => {
    const v = values?.[k];
    return v === undefined || Number.isNaN(v) ? Number.NaN : shape(v);
  });
}

const wholePercent = (v: number) => Math.trunc(v);
const wholeBytes = (v: number) => Math.round(v);
// The disk answers give kibibytes per second with one decimal; the history bytes per second.
const kibPerSecond = (v: number) => Math.round((v / 1024) * 10) / 10;

function networkGap(n: NetworkState, names: GapSeries['wifi'], gap: Gap): NetworkState {
  // A view that follows no interface draws zeros, as its live samples are.
  const zeros = Array.from({ length: gap.count }, () => 0);
  return {
    ...n,
    download: appendAll(
      n.download,
      names ? valuesOf(gap, names.down, wholeBytes) : zeros,
      SHORT_HISTORY,
    ),
    upload: appendAll(n.upload, names ? valuesOf(gap, names.up, wholeBytes) : zeros, SHORT_HISTORY),
  };
}

/**
 * The state with the missed samples put in every history, in the live samples' units. The memory
 * graph draws the active memory, which the history does not keep: its missed samples are a gap.
 */
export function withGap(s: PerformanceState, series: GapSeries, gap: Gap): PerformanceState {
  if (gap.count <= 0) return s;
  const disks = new Map(s.disks);
  for (const d of series.disks) {
    const disk = disks.get(d.name);
    if (!disk) continue;
    disks.set(d.name, {
      ...disk,
      readHistory: appendAll(disk.readHistory, valuesOf(gap, d.read, kibPerSecond), DISK_HISTORY),
      writeHistory: appendAll(
        disk.writeHistory,
        valuesOf(gap, d.write, kibPerSecond),
        DISK_HISTORY,
      ),
    });
  }
  return {
    ...s,
    cpuHistory: appendAll(s.cpuHistory, valuesOf(gap, series.cpu, wholePercent), SHORT_HISTORY),
    memoryHistory: s.memory
      ? appendAll(s.memoryHistory, valuesOf(gap, undefined, wholeBytes), SHORT_HISTORY)
      : s.memoryHistory,
    gpuHistory: series.gpu
      ? appendAll(s.gpuHistory, valuesOf(gap, series.gpu, wholePercent), SHORT_HISTORY)
      : s.gpuHistory,
    wifi: networkGap(s.wifi, series.wifi, gap),
    ethernet: networkGap(s.ethernet, series.ethernet, gap),
    disks,
  };
}
