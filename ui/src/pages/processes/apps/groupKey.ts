import type { ProcessRow } from '../../../contract';

// The rows the Apps view adds above the processes (an app, the services, a service, the other
// processes) carry a `pid` that no process has: this prefix and what the row stands for. The
// selection, the tree's open nodes and the drawn rows' `data-pid` use it as they use a pid.
const GROUP_PREFIX = 'group:';

export type GroupKind = 'app' | 'services' | 'service' | 'other';

/** The key of a group row: "group:app:<id>", "group:services", "group:service:<unit>", … */
export function groupKey(kind: GroupKind, id = ''): string {
  return id === '' ? `${GROUP_PREFIX}${kind}` : `${GROUP_PREFIX}${kind}:${id}`;
}

/** Whether a selection or `data-pid` names a group row rather than a process. */
export function isGroupKey(key: string | null): boolean {
  return key !== null && key.startsWith(GROUP_PREFIX);
}

export function isGroupRow(row: ProcessRow | undefined): boolean {
  return typeof row?.pid === 'string' && row.pid.startsWith(GROUP_PREFIX);
}
