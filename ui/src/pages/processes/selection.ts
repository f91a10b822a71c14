import type { ProcessRow } from '../../contract';

/**
 * The selection names a process by its pid, so the highlight and the kill button follow the
 * process wherever a refresh, a sort or the filter moves its row. Null: nothing is selected.
 */
export type Selection = string | null;

/** The pid of a row as text, or null for a row that has none (such a row cannot be selected). */
export function processKey(row: ProcessRow): string | null {
  const { pid } = row;
  if (typeof pid === 'string') return pid === '' ? null : pid;
  if (typeof pid === 'number' && Number.isFinite(pid)) return String(pid);
  return null;
}

/** The selection after a click on `row`: that process, or none when it was the selected one. */
export function toggleSelection(current: Selection, row: ProcessRow): Selection {
  const key = processKey(row);
  if (key === null) return current;
  return key === current ? null : key;
}

/**
 * Where the selected process is in the displayed list, or null when nothing is selected or the
 * list does not show it (it ended, or the filter hides it): then the selection is over.
 */
export function selectedPosition(
  displayed: readonly ProcessRow[],
  selection: Selection,
): number | null {
  if (selection === null) return null;
  const position = displayed.findIndex((row) => processKey(row) === selection);
  return position < 0 ? null : position;
}
