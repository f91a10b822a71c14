/** One row of `get_processes`, kept exactly as the native side sent it. */
export type ProcessRow = Readonly<Record<string, unknown>>;

/** The answer of `get_total_usages`; this page only shows `memory`. */
export interface TotalUsages {
  memory: string | null;
  cpu: string | null;
  processes: string | null;
}

export const EMPTY_TOTALS: TotalUsages = { memory: null, cpu: null, processes: null };

export type SortDirection = 'asc' | 'desc';

export interface SortState {
  key: string;
  direction: SortDirection;
}

export const INITIAL_SORT: SortState = { key: 'memory', direction: 'desc' };
