import type { ProcessRow } from '../../../contract';
import { processKey } from '../selection';

/**
 * A process as the page acts on it: its pid and when the kernel started it (`start_ticks`, as
 * the row gave it). The native side refuses a signal or a details request whose pid now names
 * a process with another start, so a pid given out again never reaches a process the user did
 * not pick.
 */
export interface ProcessIdentity {
  pid: string;
  /** Clock ticks after boot; null when the row had none (its stat could not be read). */
  start: number | null;
}

/** The row's start as the native side wrote it, or null when it has none that can be sent. */
export function rowStart(row: ProcessRow | undefined): number | null {
  const start = row?.start_ticks;
  return typeof start === 'number' && Number.isSafeInteger(start) && start >= 0 ? start : null;
}

/** The process of `pid` among `rows`, with the start its row gives (null when it is not there). */
export function identityOf(rows: readonly ProcessRow[], pid: string): ProcessIdentity {
  return { pid, start: rowStart(rows.find((row) => processKey(row) === pid)) };
}
