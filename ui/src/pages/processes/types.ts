import type { TotalUsage } from '../../shell/records';

/** One row of `get_processes`, kept exactly as the native side sent it. */
export type ProcessRow = Readonly<Record<string, unknown>>;

/** The totals before the first `get_total_usages` answer; this page only shows `memory`. */
export const EMPTY_TOTALS: TotalUsage = { memory: null, cpu: null, processes: null };

export type SortDirection = 'asc' | 'desc';

export interface SortState {
  key: string;
  direction: SortDirection;
}

export const INITIAL_SORT: SortState = { key: 'memory', direction: 'desc' };

/** The signals `signal_process` sends, by name. */
export type SignalName = 'term' | 'kill' | 'stop' | 'cont' | 'hup' | 'int';

/** The answer of `get_process_details`; a field the reading user may not see is null. */
export interface ProcessDetails {
  pid: string;
  /** The kernel's full name of the process (not cut to 15 bytes, not only its first word). */
  name: string;
  /** The arguments joined by spaces; null for kernel threads and unreadable processes. */
  command_line: string | null;
  executable: string | null;
  /** Milliseconds since the Unix epoch. */
  start_time: number | null;
  elapsed_seconds: number | null;
  threads: number | null;
  nice: number | null;
  priority: number | null;
  /** The control group path ("/user.slice/user-1000.slice/session-2.scope"). */
  cgroup: string | null;
  /** The systemd unit and slice the control group belongs to. */
  unit: string | null;
  slice: string | null;
  open_files: number | null;
  working_directory: string | null;
}
