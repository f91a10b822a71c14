import type { ProcessRow } from '../../../contract';

/** A row's name when it has one to show. */
export function rowName(row: ProcessRow | undefined): string | null {
  const name = row?.name;
  return typeof name === 'string' && name !== '' ? name : null;
}

/** How the kill button and the row menu name a process: "firefox-esr (2044)", or "(2044)". */
export function processName(name: string | null, pid: string): string {
  return name === null ? `(${pid})` : `${name} (${pid})`;
}
