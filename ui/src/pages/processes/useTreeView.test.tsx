// The tree's own moves and the selection: closing a node never hands the selection to another
// process, since the kill button and Delete act on whatever is selected.
import { act, renderHook } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { COLUMNS } from './table/columns';
import { ALL_EXPANDED } from './tree/tree';
import { useProcessView } from './tree/viewStore';
import { useTreeView } from './useTreeView';
import type { Selection } from './selection';
import type { ProcessRow } from '../../contract';

// init ── browser ── content
//      └─ cron
const ROWS: ProcessRow[] = [
  { pid: '1', ppid: '0', name: 'init' },
  { pid: '10', ppid: '1', name: 'browser' },
  { pid: '20', ppid: '10', name: 'content' },
  { pid: '11', ppid: '1', name: 'cron' },
];

beforeEach(() => useProcessView.setState({ view: 'tree', expansion: ALL_EXPANDED }));

function drawTree(selection: Selection) {
  const setSelection = vi.fn<(s: Selection) => void>();
  const view = renderHook(() => useTreeView(ROWS, '', COLUMNS, selection, setSelection));
  const position = (pid: string) =>
    view.result.current.displayed.findIndex((row) => row.pid === pid);
  return { view, setSelection, position };
}

describe('closing nodes over the selection', () => {
  it.each<[string, string]>([
    ['its parent', '10'],
    ['a farther ancestor', '1'],
  ])('closing %s ends the selection of a process it hides', (_, closed) => {
    const { view, setSelection, position } = drawTree('20');
    act(() => view.result.current.treeView?.onToggle(position(closed)));
    expect(view.result.current.displayed.map((r) => r.pid)).not.toContain('20');
    expect(setSelection.mock.calls).toEqual([[null]]);
  });

  it('closing a node that does not hold the selection leaves it alone', () => {
    const { view, setSelection, position } = drawTree('11');
    act(() => view.result.current.treeView?.onToggle(position('10')));
    expect(setSelection).not.toHaveBeenCalled();
  });

  it.each<[string, string, Array<[Selection]>]>([
    ['a process under a root', '20', [[null]]],
    ['a root, which still shows', '1', []],
  ])('Collapse all with %s selected', (_, chosen, calls) => {
    const { view, setSelection } = drawTree(chosen);
    act(() => view.result.current.onCollapseAll());
    expect(view.result.current.displayed.map((r) => r.pid)).toEqual(['1']);
    expect(setSelection.mock.calls).toEqual(calls);
  });
});
