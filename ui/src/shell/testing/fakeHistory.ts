// A recorded history for the page's fake native sides (the unit tests' fakeHost and the browser
// tests' handlers): forty minutes of samples every 2 s ending at `now`, a five-minute gap while
// the machine was off, and a ten-second processor spike six minutes ago with its busy process.
// It answers `get_history_span`, `get_history` and `get_processes_at` as the program does,
// reducing each series to the asked number of points (each at its bucket's start) with the least
// and greatest kept, and answering a bucket's window with its peak sample.
import type {
  HistoryPoint,
  HistoryProcess,
  HistorySeries,
  HistorySpan,
  HistoryUnit,
  MomentQuery,
  ProcessesAt,
} from '../../contract';

const PERIOD = 2000;
const MINUTE = 60_000;

export interface FakeHistory {
  span: HistorySpan;
  /** The spike: its first and last sample, and the process that made it. */
  spike: { from: number; to: number; process: string };
  /** The gap: the last sample before it and the first after it. */
  gap: { from: number; to: number };
  history(args: { series: string[]; from: number; to: number; points: number }): HistorySeries[];
  processesAt(args: MomentQuery): ProcessesAt;
}

const SERIES: Record<string, { unit: HistoryUnit; value: (t: number, spike: boolean) => number }> =
  {
    cpu: { unit: 'percent', value: (t, spike) => (spike ? 97 : 12 + 6 * Math.sin(t / 40_000)) },
    'memory/used': { unit: 'bytes', value: (t) => 6.2e9 + 3e8 * Math.sin(t / 300_000) },
    'gpu/utilization': { unit: 'percent', value: (t) => 20 + 10 * Math.sin(t / 60_000) },
    'net/wlp2s0/down': {
      unit: 'bytes_per_second',
      value: (t) => 40_000 + 30_000 * Math.sin(t / 20_000),
    },
    'net/wlp2s0/up': { unit: 'bytes_per_second', value: () => 4_000 },
    'net/enp3s0/down': {
      unit: 'bytes_per_second',
      value: (t) => 1.2e6 + 1e6 * Math.sin(t / 30_000),
    },
    'net/enp3s0/up': { unit: 'bytes_per_second', value: () => 20_000 },
    'disk/nvme0n1/read': { unit: 'bytes_per_second', value: (_, spike) => (spike ? 8e7 : 2e5) },
    'disk/nvme0n1/write': { unit: 'bytes_per_second', value: () => 5e4 },
    'disk/sda/read': { unit: 'bytes_per_second', value: () => 0 },
    'disk/sda/write': { unit: 'bytes_per_second', value: () => 0 },
  };

const QUIET: Omit<HistoryProcess, 'rank'>[] = [
  {
    pid: '2211',
    name: 'firefox-esr',
    user: 'alice',
    command: '/usr/lib/firefox-esr/firefox-esr --new-window',
    cpu: 6.5,
    memory: 812_000_000,
    read: 0,
    write: 12_000,
  },
  {
    pid: '1204',
    name: 'Xorg',
    user: 'root',
    command: '/usr/lib/xorg/Xorg :0 -seat seat0 -auth /var/run/lightdm/root/:0',
    cpu: 2.1,
    memory: 95_000_000,
    read: 0,
    write: 0,
  },
  {
    pid: '988',
    name: 'systemd-journal',
    user: 'root',
    command: '/lib/systemd/systemd-journald',
    cpu: 0.2,
    memory: 31_000_000,
    read: 0,
    write: 4_096,
  },
];

const BURNER: Omit<HistoryProcess, 'rank'> = {
  pid: '31337',
  name: 'stress-ng',
  user: 'alice',
  command: 'stress-ng --cpu 1 --timeout 10s',
  cpu: 99.3,
  memory: 4_200_000,
  read: 0,
  write: 0,
};

/** The fake history as it stands at `now` (milliseconds since the epoch). */
export function fakeHistory(now: number): FakeHistory {
  const newest = Math.floor(now / PERIOD) * PERIOD;
  const oldest = newest - 40 * MINUTE;
  const gap = { from: newest - 25 * MINUTE, to: newest - 20 * MINUTE };
  const spike = {
    from: newest - 6 * MINUTE,
    to: newest - 6 * MINUTE + 10_000,
    process: BURNER.name,
  };
  const recorded = (t: number) => t >= oldest && t <= newest && (t <= gap.from || t >= gap.to);
  const inSpike = (t: number) => t >= spike.from && t <= spike.to;

  function reduce(name: string, from: number, to: number, points: number): HistoryPoint[] {
    const series = SERIES[name];
    const count = Math.max(1, Math.min(1000, Math.floor(points)));
    const width = Math.max(PERIOD, Math.ceil((to - from) / count));
    const out: HistoryPoint[] = [];
    for (let start = from; start < to; start += width) {
      const values: number[] = [];
      for (
        let t = Math.ceil(start / PERIOD) * PERIOD;
        t < Math.min(start + width, to + 1);
        t += PERIOD
      ) {
        if (recorded(t)) values.push(series.value(t, inSpike(t)));
      }
      const t = start;
      if (values.length === 0) out.push({ t, avg: null, min: null, max: null });
      else
        out.push({
          t,
          avg: values.reduce((a, b) => a + b, 0) / values.length,
          min: Math.min(...values),
          max: Math.max(...values),
        });
    }
    return out;
  }

  return {
    span: {
      oldest,
      newest,
      period_ms: PERIOD,
      recorder: 'window',
      series: Object.keys(SERIES),
      problem: null,
    },
    spike,
    gap,
    history({ series, from, to, points }) {
      return series.map((name) => {
        if (!SERIES[name]) throw new Error(`unknown series ${name}`);
        return { name, unit: SERIES[name].unit, points: reduce(name, from, to, points) };
      });
    },
    processesAt(query) {
      if ('from' in query) {
        // The sample of the window where the series is highest, the earliest of equals.
        let peak: number | null = null;
        for (let t = Math.ceil(query.from / PERIOD) * PERIOD; t < query.to; t += PERIOD) {
          if (!recorded(t)) continue;
          const value = SERIES[query.series].value(t, inSpike(t));
          if (peak === null || value > SERIES[query.series].value(peak, inSpike(peak))) peak = t;
        }
        if (peak === null) throw new Error(`no sample of \`${query.series}\` in the window`);
        const busy = inSpike(peak) ? [BURNER, ...QUIET] : QUIET;
        return { time: peak, processes: busy.map((p, i) => ({ ...p, rank: i + 1 })) };
      }
      const { time } = query;
      let t = Math.min(newest, Math.max(oldest, Math.round(time / PERIOD) * PERIOD));
      // No sample in the gap: the nearest is on its edge.
      if (!recorded(t)) t = t - gap.from < gap.to - t ? gap.from : gap.to;
      const busy = inSpike(t) ? [BURNER, ...QUIET] : QUIET;
      return { time: t, processes: busy.map((p, i) => ({ ...p, rank: i + 1 })) };
    },
  };
}
