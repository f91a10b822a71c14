import type { ProcessRow, SignalName } from '../../../contract';
import type { ProcessIdentity } from '../actions/identity';
import { rowStart } from '../actions/identity';
import { processKey } from '../selection';
import type { GroupInfo } from './groups';

/** What an app row's menu asks to confirm: a signal for each of the app's processes. */
export interface GroupSignal {
  signal: Extract<SignalName, 'term' | 'kill'>;
  /** The app's name, as its row shows it. */
  name: string;
  /** Each process with the start its row gave when the menu was used. */
  targets: ProcessIdentity[];
}

/**
 * The processes an app row stands for, each with its start as `rows` (the rows of the same
 * answer) give it, so that a signal confirmed later never reaches a process that took one of
 * their pids meanwhile. A pid no row lists any more is left out.
 */
export function groupTargets(info: GroupInfo, rows: readonly ProcessRow[]): ProcessIdentity[] {
  const byPid = new Map<string, ProcessRow>();
  for (const row of rows) {
    const key = processKey(row);
    if (key !== null && !byPid.has(key)) byPid.set(key, row);
  }
  const targets: ProcessIdentity[] = [];
  for (const pid of new Set(info.pids)) {
    const row = byPid.get(pid);
    if (row) targets.push({ pid, start: rowStart(row) });
  }
  return targets;
}
