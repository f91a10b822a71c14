import { orZero, parseDecimal, sizeInKb } from './parse';
import { processKey } from './selection';
import type { ProcessRow } from './types';

/**
 * The processes nested under their parents, by index into `rows` (the sorted list it was built
 * from, so each node's children keep the sort). A process whose parent is not in the list
 * (pid 1, kthreadd, a parent that ended) is a root.
 */
export interface ProcessTree {
  rows: readonly ProcessRow[];
  /** Index of each row's parent, or -1 for a root. */
  parent: Int32Array;
  /** Each row's children, in the order of `rows`. */
  children: readonly (readonly number[])[];
  roots: readonly number[];
}

function parentKey(row: ProcessRow): string | null {
  return processKey({ pid: row.ppid });
}

/**
 * Nests sorted rows by `ppid`. A row without a pid has no children, one without a ppid is a
 * root; of two rows with
 * the same pid the first is the parent of that pid's children. A loop of parents (which the
 * kernel never reports, but a broken answer might) is cut where it is found, so every row shows.
 */
export function buildTree(rows: readonly ProcessRow[]): ProcessTree {
  const n = rows.length;
  const byPid = new Map<string, number>();
  for (let i = 0; i < n; i++) {
    const key = processKey(rows[i]);
    if (key !== null && !byPid.has(key)) byPid.set(key, i);
  }
  const parent = new Int32Array(n).fill(-1);
  for (let i = 0; i < n; i++) {
    const key = parentKey(rows[i]);
    const p = key === null ? undefined : byPid.get(key);
    if (p !== undefined && p !== i) parent[i] = p;
  }

  // Cut loops: walk up from each row; meeting a row of the same walk again is a loop.
  const state = new Uint8Array(n); // 0 not seen, 1 on the current walk, 2 done
  const walk: number[] = [];
  for (let i = 0; i < n; i++) {
    let j = i;
    while (j !== -1 && state[j] === 0) {
      state[j] = 1;
      walk.push(j);
      j = parent[j];
    }
    if (j !== -1 && state[j] === 1) parent[j] = -1;
    for (const k of walk) state[k] = 2;
    walk.length = 0;
  }

  const children: number[][] = Array.from({ length: n }, () => []);
  const roots: number[] = [];
  for (let i = 0; i < n; i++) {
    if (parent[i] === -1) roots.push(i);
    else children[parent[i]].push(i);
  }
  return { rows, parent, children, roots };
}

/**
 * Which nodes are expanded: all but the flipped ones, or after "collapse all" none but the
 * flipped ones. Processes that start later follow the default, so the tree keeps its shape.
 */
export interface Expansion {
  collapsedByDefault: boolean;
  /** Pids whose node is the other way from the default. */
  flipped: ReadonlySet<string>;
}

export const ALL_EXPANDED: Expansion = { collapsedByDefault: false, flipped: new Set() };
export const ALL_COLLAPSED: Expansion = { collapsedByDefault: true, flipped: new Set() };

export function isExpanded(expansion: Expansion, pid: string | null): boolean {
  const flipped = pid !== null && expansion.flipped.has(pid);
  return expansion.collapsedByDefault === flipped;
}

/** The expansion with one node opened or closed. */
export function setExpanded(expansion: Expansion, pid: string, expanded: boolean): Expansion {
  if (isExpanded(expansion, pid) === expanded) return expansion;
  const flipped = new Set(expansion.flipped);
  if (flipped.has(pid)) flipped.delete(pid);
  else flipped.add(pid);
  return { collapsedByDefault: expansion.collapsedByDefault, flipped };
}

/** Figures of a node and all its descendants: kilobytes for sizes, percent for CPU. */
export interface SubtreeTotals {
  /** The node and its descendants. */
  processes: number;
  memory: number;
  cpu: number;
  read: number;
  write: number;
  readSpeed: number;
  writeSpeed: number;
}

/** Sums the figures of the node at `index` and of everything below it. */
export function subtreeTotals(tree: ProcessTree, index: number): SubtreeTotals {
  const totals: SubtreeTotals = {
    processes: 0,
    memory: 0,
    cpu: 0,
    read: 0,
    write: 0,
    readSpeed: 0,
    writeSpeed: 0,
  };
  const stack = [index];
  while (stack.length > 0) {
    const i = stack.pop()!;
    const row = tree.rows[i];
    totals.processes += 1;
    totals.memory += orZero(sizeInKb(row.memory));
    totals.cpu += orZero(parseDecimal(row.cpu_usage));
    totals.read += orZero(sizeInKb(row.read_disk_usage));
    totals.write += orZero(sizeInKb(row.write_disk_usage));
    totals.readSpeed += orZero(sizeInKb(row.read_disk_speed));
    totals.writeSpeed += orZero(sizeInKb(row.write_disk_speed));
    for (const c of tree.children[i]) stack.push(c);
  }
  return totals;
}

/** How one row of the flattened tree is drawn. */
export interface TreeLine {
  depth: number;
  /** Whether the node has children that can show (under a filter: that match or lead to one). */
  hasChildren: boolean;
  expanded: boolean;
  /** False for an ancestor shown only to place a match under a filter. */
  match: boolean;
  /** The figures of the whole subtree, for a collapsed node with children. */
  totals: SubtreeTotals | null;
}

export interface FlatTree {
  rows: ProcessRow[];
  lines: TreeLine[];
  /** The deepest depth among the rows, for the width of the tree column. */
  maxDepth: number;
}

/**
 * The rows of the tree as the table shows them: each node followed by its children when it is
 * expanded, depth first. With a test (the search), only the rows that pass show, with their
 * ancestors; the rest of the tree is left out. Subtree totals always count every descendant.
 */
export function flattenTree(
  tree: ProcessTree,
  expansion: Expansion,
  test: ((row: ProcessRow) => boolean) | null = null,
): FlatTree {
  const n = tree.rows.length;
  // 1: passes the test, 2: leads to a row that does, 0: hidden.
  let shown: Uint8Array | null = null;
  if (test !== null) {
    shown = new Uint8Array(n);
    for (let i = 0; i < n; i++) {
      if (!test(tree.rows[i])) continue;
      shown[i] = 1;
      for (let p = tree.parent[i]; p !== -1 && shown[p] === 0; p = tree.parent[p]) shown[p] = 2;
    }
  }
  const visible = (i: number) => shown === null || shown[i] !== 0;

  const flat: FlatTree = { rows: [], lines: [], maxDepth: 0 };
  const stack: Array<[number, number]> = [];
  for (let r = tree.roots.length - 1; r >= 0; r--) stack.push([tree.roots[r], 0]);
  while (stack.length > 0) {
    const [i, depth] = stack.pop()!;
    if (!visible(i)) continue;
    const kids = tree.children[i];
    const hasChildren = kids.some(visible);
    const expanded = isExpanded(expansion, processKey(tree.rows[i]));
    flat.rows.push(tree.rows[i]);
    flat.lines.push({
      depth,
      hasChildren,
      expanded,
      match: shown === null || shown[i] === 1,
      totals: hasChildren && !expanded ? subtreeTotals(tree, i) : null,
    });
    if (depth > flat.maxDepth) flat.maxDepth = depth;
    if (expanded) for (let k = kids.length - 1; k >= 0; k--) stack.push([kids[k], depth + 1]);
  }
  return flat;
}

/** Whether the row at `ancestor` is above the one at `index` in the tree. */
export function isAncestor(tree: ProcessTree, ancestor: number, index: number): boolean {
  if (index < 0 || index >= tree.rows.length) return false;
  for (let p = tree.parent[index]; p !== -1; p = tree.parent[p]) if (p === ancestor) return true;
  return false;
}
