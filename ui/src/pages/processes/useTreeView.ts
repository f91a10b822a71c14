import { useCallback, useLayoutEffect, useMemo, useRef, useState } from 'react';
import type { Column } from './table/columns';
import type { TreeView } from './table/ProcessTable';
import { searchPredicate, searchRows } from './search/query';
import { processKey, selectedPosition, type Selection } from './selection';
import {
  ALL_COLLAPSED,
  ALL_EXPANDED,
  buildTree,
  flattenTree,
  isAncestor,
  setExpanded,
  type Expansion,
  type ProcessTree,
} from './tree/tree';
import type { ProcessGroups, ProcessRow } from '../../contract';
import { useProcessView } from './tree/viewStore';
import { appsTree } from './apps/groups';
import { isGroupRow } from './apps/groupKey';
import type { SortState } from './types';

/** What the Apps view is built from besides the rows. */
export interface AppsInput {
  /** The last answer of `get_process_groups`, or null before the first. */
  groups: ProcessGroups | null;
  sort: SortState;
  /** The names of the two fixed groups, in the page's language. */
  services: string;
  other: string;
}

// The index in the tree of the process a selection names, or -1.
function indexOf(tree: ProcessTree, selection: Selection): number {
  return selection === null ? -1 : tree.rows.findIndex((row) => processKey(row) === selection);
}

/**
 * The displayed rows, as a list, a tree or by app, from the sorted rows and the search: in the list the
 * rows that pass the search; in the tree the processes nested under their parents (siblings in
 * the sort's order), the matches with their ancestors, the closed nodes' subtrees left out; by
 * app the same with each app's, service's and group's row above its processes (appsTree).
 * Also the selected position in them, and the handlers of the tree's and the keyboard's moves.
 */
export function useTreeView(
  sorted: readonly ProcessRow[],
  search: string,
  columns: readonly Column[],
  selection: Selection,
  setSelection: (selection: Selection) => void,
  apps: AppsInput | null = null,
) {
  const mode = useProcessView((s) => s.view);
  const setMode = useProcessView((s) => s.setView);
  const treeMode = mode !== 'list';
  const appsMode = mode === 'apps';
  const storedExpansion = useProcessView((s) => (appsMode ? s.appsExpansion : s.expansion));
  const setStoredExpansion = useProcessView((s) =>
    appsMode ? s.setAppsExpansion : s.setExpansion,
  );
  // Under a search the tree opens every node afresh for each new text, so that every match
  // shows; the nodes opened and closed without a search come back once it is cleared.
  const [searchExpansion, setSearchExpansion] = useState({
    search: '',
    mode,
    expansion: ALL_EXPANDED,
  });
  const expansion =
    search === ''
      ? storedExpansion
      : searchExpansion.search === search && searchExpansion.mode === mode
        ? searchExpansion.expansion
        : ALL_EXPANDED;

  // Filtering runs only when the sorted list or the search change, the tree only when the
  // sorted list, the search or the open nodes change.
  // In the Apps view a group row is kept by its processes that match, never by itself: the search
  // finds processes and shows them with their app.
  const predicate = useMemo(() => {
    const test = searchPredicate(search);
    if (test === null || !appsMode) return test;
    return (row: ProcessRow) => !isGroupRow(row) && test(row);
  }, [search, appsMode]);
  const groups = apps?.groups ?? null;
  const sort = apps?.sort ?? null;
  const servicesName = apps?.services ?? '';
  const otherName = apps?.other ?? '';
  const tree = useMemo(() => {
    if (mode === 'tree') return buildTree(sorted);
    if (mode !== 'apps' || sort === null) return null;
    return appsTree(sorted, groups, sort, { services: servicesName, other: otherName });
  }, [mode, sorted, groups, sort, servicesName, otherName]);
  const flat = useMemo(
    () => (tree ? flattenTree(tree, expansion, predicate) : null),
    [tree, expansion, predicate],
  );
  const listed = useMemo(
    () => (treeMode ? null : searchRows(sorted, search)),
    [treeMode, sorted, search],
  );
  const displayed = flat?.rows ?? listed ?? sorted;
  const selected = useMemo(() => selectedPosition(displayed, selection), [displayed, selection]);

  // The handlers read the latest draw through a ref, so they stay the same functions from one
  // refresh to the next and the rows need not redraw for them.
  const latest = useRef({ tree, flat, expansion, selection, search, displayed, mode });
  useLayoutEffect(() => {
    latest.current = { tree, flat, expansion, selection, search, displayed, mode };
  });

  const changeExpansion = useCallback(
    (next: Expansion) => {
      const { search: text, mode: shown } = latest.current;
      if (text === '') setStoredExpansion(next);
      else setSearchExpansion({ search: text, mode: shown, expansion: next });
    },
    [setStoredExpansion],
  );

  // Closing a node over the selected process ends the selection, as a search that hides it does:
  // it never passes to another process, which the kill button and Delete would then act on.
  const onToggle = useCallback(
    (position: number) => {
      const { tree: t, flat: f, expansion: e, selection: chosen } = latest.current;
      if (!t || !f) return;
      const row = f.rows[position];
      const line = f.lines.at(position);
      const pid = row ? processKey(row) : null;
      if (pid === null || !line) return;
      const open = line.expanded;
      changeExpansion(setExpanded(e, pid, !open));
      if (open && isAncestor(t, t.rows.indexOf(row), indexOf(t, chosen))) setSelection(null);
    },
    [changeExpansion, setSelection],
  );

  // Collapse all leaves only the roots: a selected process below one of them is no longer
  // selected.
  const onCollapseAll = useCallback(() => {
    const { tree: t, selection: chosen } = latest.current;
    changeExpansion(ALL_COLLAPSED);
    const i = t ? indexOf(t, chosen) : -1;
    if (t && i >= 0 && t.parent[i] !== -1) setSelection(null);
  }, [changeExpansion, setSelection]);
  const onExpandAll = useCallback(() => changeExpansion(ALL_EXPANDED), [changeExpansion]);

  const onMove = useCallback(
    (position: number) => {
      const row = latest.current.displayed[position];
      if (row) setSelection(processKey(row));
    },
    [setSelection],
  );

  // The arrows and the indent go in the name column, or the first one when it is not shown.
  const treeView = useMemo<TreeView | null>(
    () =>
      flat && {
        lines: flat.lines,
        maxDepth: flat.maxDepth,
        column: columns.some((c) => c.key === 'name') ? 'name' : (columns[0]?.key ?? ''),
        onToggle,
      },
    [flat, columns, onToggle],
  );

  return {
    mode,
    setMode,
    displayed,
    selected,
    treeView,
    onMove,
    onExpandAll,
    onCollapseAll,
  };
}
