// The answers of the recorded-history commands. Times are milliseconds since the Unix epoch (UTC);
// the page shows them in the desktop's local time zone.

/** Who writes the history: this window, the `quorvane-recorder` user service, or nobody. */
export type HistoryRecorder = 'window' | 'service' | 'none';

/** The answer of `get_history_span`. */
export interface HistorySpan {
  /** The oldest and newest sample, or null when nothing is recorded yet. */
  oldest: number | null;
  newest: number | null;
  /** The sampling period of full-resolution samples (2000). */
  period_ms: number;
  recorder: HistoryRecorder;
  /**
   * The series that `get_history` can answer, by name: "cpu", "cpu/<n>" (one processor),
   * "memory/used", "memory/available", "memory/cached", "swap/used", "disk/<device>/read",
   * "disk/<device>/write", "net/<interface>/down", "net/<interface>/up", "gpu/utilization",
   * "gpu/memory_used", "gpu/temperature", "sensors/hottest".
   */
  series: string[];
  /** Why there is no history (a read-only directory, say); null when the history works. */
  problem: string | null;
}

/** One reduced point: the mean, least and greatest value of the samples in its time bucket. */
export interface HistoryPoint {
  t: number;
  /** All three are null for a gap (the machine was off, or recording paused). */
  avg: number | null;
  min: number | null;
  max: number | null;
}

/** Units: processor and graphics-card shares in percent (0–100), memory in bytes, disks and
 * network in bytes per second, temperatures in degrees Celsius. */
export type HistoryUnit = 'percent' | 'bytes' | 'bytes_per_second' | 'celsius';

/** One series of the `get_history` answer, in the order they were asked for. */
export interface HistorySeries {
  name: string;
  unit: HistoryUnit;
  /** At most the `points` asked for, oldest first. */
  points: HistoryPoint[];
}

/** One of the busiest processes of a recorded sample. */
export interface HistoryProcess {
  /** 1 for the busiest by processor share, then down. */
  rank: number;
  pid: string;
  name: string;
  user: string;
  command: string;
  /** Percent of the whole machine's processor time (all processors together), as the process
   * table shows it. */
  cpu: number;
  /** Resident memory in bytes. */
  memory: number;
  /** Bytes per second. */
  read: number;
  write: number;
}

/** The answer of `get_processes_at`: the sample nearest the asked time. */
export interface ProcessesAt {
  time: number;
  processes: HistoryProcess[];
}
