import { orZero, parseDecimal, sizeInKb } from '../search/parse';
import { processKey } from '../selection';
import { isGroupRow } from '../apps/groupKey';
import type { ProcessRow } from '../../../contract';

/**
 * The processes nested under their parents, by index into `rows` (the sorted list it was built
 * from, so each node's children keep the sort). A process whose parent is not in the list
 * (pid 1, kthreadd, a parent that ended) is a root. Typed arrays rather than a list per node:
 * the tree is built anew for every answer and lives until the next one.
 */
export interface ProcessTree {
  rows: readonly ProcessRow[];
  /** Index of each row's parent, or -1 for a root. */
  parent: Int32Array;
  /** Row i's children, in the order of `rows`, are childList[childStart[i] .. childStart[i + 1]). */
  childStart: Int32Array;
  childList: Int32Array;
  roots: Int32Array;
}

// A row's ppid as a pid text, as processKey reads a pid (without making a row for it: this
// runs for every process on every refresh).
function parentKey(row: ProcessRow): string | null {
  const { ppid } = row;
  if (typeof ppid === 'string') return ppid === '' ? null : ppid;
  if (typeof ppid === 'number' && Number.isFinite(ppid)) return String(ppid);
  return null;
}

// Working space of the tree functions, kept from one refresh to the next: allocating typed
// arrays of every process on every refresh costs more than the loops that fill them. Nothing
// returned points into it.
let scratch = new Int32Array(0);
function scratchOf(length: number): Int32Array {
  if (scratch.length < length) scratch = new Int32Array(Math.max(length, 2 * scratch.length));
  return scratch;
}

/**
 * Nests sorted rows by `ppid`. A row without a pid has no children, one without a ppid is a
 * root; of two rows with the same pid the first is the parent of that pid's children. A loop of
 * parents (which the kernel never reports, but a broken answer might) is cut where it is found,
 * so every row shows.
 */
export function buildTree(rows: readonly ProcessRow[]): ProcessTree {
  const n = rows.length;
  // Filled from the end, so the first row of a pid is the one left in the map.
  const byPid = new Map<string, number>();
  for (let i = n - 1; i >= 0; i--) {
    const key = processKey(rows[i]);
    if (key !== null) byPid.set(key, i);
  }
  // The four arrays of the tree share one buffer: parent (n), childStart (n + 1), and the
  // children (n - roots) followed by the roots, n in all.
  const buffer = new Int32Array(3 * n + 1);
  const parent = buffer.subarray(0, n).fill(-1);
  for (let i = 0; i < n; i++) {
    const key = parentKey(rows[i]);
    const p = key === null ? undefined : byPid.get(key);
    if (p !== undefined && p !== i) parent[i] = p;
  }

  // Cut loops: walk up from each row; meeting a row of the same walk again is a loop. The
  // scratch holds each row's state (0 not seen, 1 on the current walk, 2 done), then the walk.
  const work = scratchOf(2 * n);
  const state = work.subarray(0, n).fill(0);
  const walk = work.subarray(n, 2 * n);
  for (let i = 0; i < n; i++) {
    let j = i;
    let length = 0;
    while (j !== -1 && state[j] === 0) {
      state[j] = 1;
      walk[length++] = j;
      j = parent[j];
    }
    if (j !== -1 && state[j] === 1) parent[j] = -1;
    for (let k = 0; k < length; k++) state[walk[k]] = 2;
  }

  // Children grouped by parent: count each parent's, then place each row after its elder
  // siblings.
  const childStart = buffer.subarray(n, 2 * n + 1);
  let rootCount = 0;
  for (let i = 0; i < n; i++) {
    if (parent[i] === -1) rootCount++;
    else childStart[parent[i] + 1]++;
  }
  for (let i = 0; i < n; i++) childStart[i + 1] += childStart[i];
  const childList = buffer.subarray(2 * n + 1, 3 * n + 1 - rootCount);
  const roots = buffer.subarray(3 * n + 1 - rootCount, 3 * n + 1);
  const next = work.subarray(0, n);
  next.set(childStart.subarray(0, n));
  rootCount = 0;
  for (let i = 0; i < n; i++) {
    const p = parent[i];
    if (p === -1) roots[rootCount++] = i;
    else childList[next[p]++] = i;
  }
  return { rows, parent, childStart, childList, roots };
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
  /** Percent of the graphics cards, and their memory in kilobytes. */
  gpu: number;
  gpuMemory: number;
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
    gpu: 0,
    gpuMemory: 0,
  };
  const stack = [index];
  while (stack.length > 0) {
    const i = stack.pop()!;
    const row = tree.rows[i];
    for (let k = tree.childStart[i]; k < tree.childStart[i + 1]; k++) stack.push(tree.childList[k]);
    // An app's or a service's row already holds its processes' sums: only processes count.
    if (isGroupRow(row)) continue;
    totals.processes += 1;
    totals.memory += orZero(sizeInKb(row.memory));
    totals.cpu += orZero(parseDecimal(row.cpu_usage));
    totals.read += orZero(sizeInKb(row.read_disk_usage));
    totals.write += orZero(sizeInKb(row.write_disk_usage));
    totals.readSpeed += orZero(sizeInKb(row.read_disk_speed));
    totals.writeSpeed += orZero(sizeInKb(row.write_disk_speed));
    totals.gpu += orZero(parseDecimal(row.gpu_usage));
    totals.gpuMemory += orZero(sizeInKb(row.gpu_memory));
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

/** The lines of the displayed rows, by position (a plain array of lines is one too). */
export interface TreeLines {
  readonly length: number;
  at(position: number): TreeLine | undefined;
}

const HAS_CHILDREN = 1;
const EXPANDED = 2;
const MATCH = 4;

// The lines in typed arrays, a line made only when asked for: a refresh flattens every process
// but draws the few rows in view, and a collapsed node near the root may hold most processes
// to sum.
class FlatLines implements TreeLines {
  private readonly index: Int32Array;
  private readonly depth: Int32Array;
  private readonly flags: Int32Array;
  private count = 0;
  private readonly made = new Map<number, TreeLine>();

  constructor(private readonly tree: ProcessTree) {
    // One buffer for the three: a refresh makes these for every process.
    const n = tree.rows.length;
    const buffer = new Int32Array(3 * n);
    this.index = buffer.subarray(0, n);
    this.depth = buffer.subarray(n, 2 * n);
    this.flags = buffer.subarray(2 * n, 3 * n);
  }

  get length(): number {
    return this.count;
  }

  push(index: number, depth: number, flags: number): void {
    this.index[this.count] = index;
    this.depth[this.count] = depth;
    this.flags[this.count] = flags;
    this.count++;
  }

  at(position: number): TreeLine | undefined {
    if (!Number.isInteger(position) || position < 0 || position >= this.count) return undefined;
    let line = this.made.get(position);
    if (line === undefined) {
      const flags = this.flags[position];
      const hasChildren = (flags & HAS_CHILDREN) !== 0;
      const expanded = (flags & EXPANDED) !== 0;
      line = {
        depth: this.depth[position],
        hasChildren,
        expanded,
        match: (flags & MATCH) !== 0,
        totals: hasChildren && !expanded ? subtreeTotals(this.tree, this.index[position]) : null,
      };
      this.made.set(position, line);
    }
    return line;
  }
}

export interface FlatTree {
  rows: ProcessRow[];
  lines: TreeLines;
  /** The deepest depth among the rows, for the width of the tree column. */
  maxDepth: number;
}

// 1: passes the test, 2: leads to a row that does, 0: hidden.
function shownRows(tree: ProcessTree, test: (row: ProcessRow) => boolean): Uint8Array {
  const shown = new Uint8Array(tree.rows.length);
  for (let i = 0; i < tree.rows.length; i++) {
    if (!test(tree.rows[i])) continue;
    shown[i] = 1;
    for (let p = tree.parent[i]; p !== -1 && shown[p] === 0; p = tree.parent[p]) shown[p] = 2;
  }
  return shown;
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
  const { rows, childStart, childList, roots } = tree;
  const shown = test === null ? null : shownRows(tree, test);
  // With no node flipped every node opens the same way: no pid to look up.
  const sameForAll = expansion.flipped.size === 0;
  const lines = new FlatLines(tree);
  const flat: FlatTree = { rows: [], lines, maxDepth: 0 };
  // Each row is pushed once at most: two stacks of rows.length suffice.
  const stacks = scratchOf(2 * rows.length);
  const stackIndex = stacks.subarray(0, rows.length);
  const stackDepth = stacks.subarray(rows.length, 2 * rows.length);
  let top = 0;
  for (let r = roots.length - 1; r >= 0; r--) {
    stackIndex[top] = roots[r];
    stackDepth[top] = 0;
    top++;
  }
  while (top > 0) {
    top--;
    const i = stackIndex[top];
    const depth = stackDepth[top];
    if (shown !== null && shown[i] === 0) continue;
    const first = childStart[i];
    const end = childStart[i + 1];
    let hasChildren = first < end;
    if (shown !== null) {
      hasChildren = false;
      for (let k = first; k < end && !hasChildren; k++) hasChildren = shown[childList[k]] !== 0;
    }
    const expanded = sameForAll
      ? !expansion.collapsedByDefault
      : isExpanded(expansion, processKey(rows[i]));
    const match = shown === null || shown[i] === 1;
    flat.rows.push(rows[i]);
    lines.push(
      i,
      depth,
      (hasChildren ? HAS_CHILDREN : 0) | (expanded ? EXPANDED : 0) | (match ? MATCH : 0),
    );
    if (depth > flat.maxDepth) flat.maxDepth = depth;
    if (!expanded) continue;
    for (let k = end - 1; k >= first; k--) {
      stackIndex[top] = childList[k];
      stackDepth[top] = depth + 1;
      top++;
    }
  }
  return flat;
}

/** Whether the row at `ancestor` is above the one at `index` in the tree. */
export function isAncestor(tree: ProcessTree, ancestor: number, index: number): boolean {
  if (index < 0 || index >= tree.rows.length) return false;
  for (let p = tree.parent[index]; p !== -1; p = tree.parent[p]) if (p === ancestor) return true;
  return false;
}
