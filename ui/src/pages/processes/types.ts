import type { TotalUsage } from '../../contract';

/** The totals before the first `get_total_usages` answer; this page only shows `memory`. */
export const EMPTY_TOTALS: TotalUsage = { memory: null, cpu: null, processes: null };

export type SortDirection = 'asc' | 'desc';

export interface SortState {
  key: string;
  direction: SortDirection;
}

export const INITIAL_SORT: SortState = { key: 'memory', direction: 'desc' };
