import type { TreeLines } from '../tree/tree';

/** The keys that move the selection through the table's rows. */
export type MoveKey = 'ArrowUp' | 'ArrowDown' | 'PageUp' | 'PageDown' | 'Home' | 'End';
/** The keys that open, close and walk the tree. */
export type TreeKey = 'ArrowLeft' | 'ArrowRight';

const MOVE_KEYS = new Set<string>(['ArrowUp', 'ArrowDown', 'PageUp', 'PageDown', 'Home', 'End']);
const TREE_KEYS = new Set<string>(['ArrowLeft', 'ArrowRight']);

interface KeyEventLike {
  key: string;
  altKey: boolean;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
}

// Keys held with a modifier belong to someone else (Alt+digit switches pages, Ctrl+F finds).
const plain = (e: KeyEventLike) => !e.altKey && !e.ctrlKey && !e.metaKey && !e.shiftKey;

export function moveKey(event: KeyEventLike): MoveKey | null {
  return plain(event) && MOVE_KEYS.has(event.key) ? (event.key as MoveKey) : null;
}

export function treeKey(event: KeyEventLike): TreeKey | null {
  return plain(event) && TREE_KEYS.has(event.key) ? (event.key as TreeKey) : null;
}

/**
 * Where a key moves the selection in a table of `count` rows showing `pageRows` rows at a time.
 * With nothing selected, Home and End go to the ends and the other keys to `firstInView`, the
 * top row the user sees. Null: there is no row to go to.
 */
export function nextPosition(
  key: MoveKey,
  current: number | null,
  count: number,
  pageRows: number,
  firstInView: number,
): number | null {
  if (count === 0) return null;
  const last = count - 1;
  const clamp = (n: number) => Math.min(last, Math.max(0, n));
  if (key === 'Home') return 0;
  if (key === 'End') return last;
  if (current === null) return clamp(firstInView);
  const page = Math.max(1, pageRows);
  switch (key) {
    case 'ArrowUp':
      return clamp(current - 1);
    case 'ArrowDown':
      return clamp(current + 1);
    case 'PageUp':
      return clamp(current - page);
    case 'PageDown':
      return clamp(current + page);
  }
}

/** What Left or Right does on a row of the tree. */
export type TreeStep = { kind: 'expand' } | { kind: 'collapse' } | { kind: 'move'; to: number };

/**
 * Right opens a closed node, or on an open one goes to its first child; Left closes an open node,
 * or on a closed one or a leaf goes to its parent. Null: nothing to do.
 */
export function treeStep(lines: TreeLines, position: number, key: TreeKey): TreeStep | null {
  const line = lines.at(position);
  if (!line) return null;
  if (key === 'ArrowRight') {
    if (!line.hasChildren) return null;
    if (!line.expanded) return { kind: 'expand' };
    return position + 1 < lines.length ? { kind: 'move', to: position + 1 } : null;
  }
  if (line.hasChildren && line.expanded) return { kind: 'collapse' };
  for (let i = position - 1; i >= 0; i--) {
    if (lines.at(i)!.depth < line.depth) return { kind: 'move', to: i };
  }
  return null;
}
