import {
  useCallback,
  useLayoutEffect,
  useRef,
  useState,
  type KeyboardEvent,
  type RefObject,
} from 'react';
import { moveKey, nextPosition, treeKey, treeStep, type MoveKey } from './navigation';
import type { TreeLines } from '../tree/tree';

interface Options {
  scroller: RefObject<HTMLElement | null>;
  table: RefObject<HTMLTableElement | null>;
  /** How many rows are displayed, and which one is selected. */
  count: number;
  selected: number | null;
  /** The height of one body row in pixels. */
  pitch: number;
  /** Selects the row at a position of the displayed list. */
  onMove: (position: number) => void;
  /** In the tree: the rows' lines, and opening or closing the node at a position. */
  lines: TreeLines | null;
  onToggle: (position: number) => void;
  /** Keys the navigation leaves alone go on here. */
  onOtherKey?: (event: KeyboardEvent<HTMLTableElement>) => void;
}

// Where the rows can be seen: below the header that sticks at the top, above the kill bar that
// lies over the bottom of the page.
function viewOf(scroller: HTMLElement, table: HTMLTableElement) {
  const box = scroller.getBoundingClientRect();
  // A header cell, not the header row: the cells stick at the top, the row scrolls away.
  const head = table.tHead?.rows[0]?.cells[0]?.getBoundingClientRect().bottom ?? box.top;
  const body = table.tBodies[0]?.getBoundingClientRect().top ?? head;
  const bar = scroller.querySelector('[data-role="kill-bar"]')?.getBoundingClientRect();
  const top = head - box.top;
  const bottom = Math.min(scroller.clientHeight, bar ? bar.top - box.top : Infinity);
  return { top, bottom, bodyTop: body - box.top + scroller.scrollTop };
}

/**
 * Scrolls `scroller` by `scrollBy`, then as little as it takes to show the body row at `position`
 * (`pitch` pixels a row) between the header and the kill bar.
 */
export function revealRow(
  scroller: HTMLElement,
  table: HTMLTableElement,
  position: number,
  pitch: number,
  scrollBy = 0,
) {
  scroller.scrollTop += scrollBy;
  const view = viewOf(scroller, table);
  const rowTop = view.bodyTop + position * pitch;
  const rowBottom = rowTop + pitch;
  if (rowTop < scroller.scrollTop + view.top) scroller.scrollTop = rowTop - view.top;
  else if (rowBottom > scroller.scrollTop + view.bottom) {
    scroller.scrollTop = rowBottom - view.bottom;
  }
}

/**
 * The table's keys: Up and Down move the selection one row, Page Up and Page Down a page with
 * the view scrolled by as much, Home and End to the ends; in the tree Left and Right close, open
 * and walk the nodes. The selected row is scrolled into view once it is drawn (the kill bar may
 * come with it). `keys` is true from a key until the next pointer press: the focus ring shows
 * while the keyboard is in use.
 */
export function useTableKeys(options: Options) {
  const { scroller, table, count, selected, pitch, onMove, lines, onToggle, onOtherKey } = options;
  const [keys, setKeys] = useState(false);
  // The position a key asked for, and how far the view moves with it (a page, for the page keys).
  const pending = useRef<{ position: number; scrollBy: number } | null>(null);

  const reveal = useCallback(
    (position: number, scrollBy: number) => {
      const el = scroller.current;
      const tableEl = table.current;
      if (el && tableEl) revealRow(el, tableEl, position, pitch, scrollBy);
    },
    [scroller, table, pitch],
  );

  useLayoutEffect(() => {
    const want = pending.current;
    if (want === null || want.position !== selected) return;
    pending.current = null;
    reveal(want.position, want.scrollBy);
  });

  const go = useCallback(
    (position: number, scrollBy = 0) => {
      if (position === selected) {
        reveal(position, scrollBy);
        return;
      }
      pending.current = { position, scrollBy };
      onMove(position);
    },
    [selected, reveal, onMove],
  );

  const onMoveKey = (key: MoveKey) => {
    const el = scroller.current;
    const tableEl = table.current;
    if (!el || !tableEl) return;
    const view = viewOf(el, tableEl);
    const pageRows = Math.max(1, Math.floor((view.bottom - view.top) / pitch));
    const firstInView = Math.ceil((el.scrollTop + view.top - view.bodyTop) / pitch);
    const to = nextPosition(key, selected, count, pageRows, firstInView);
    if (to === null) return;
    const page = key === 'PageDown' ? 1 : key === 'PageUp' ? -1 : 0;
    go(to, selected === null ? 0 : page * pageRows * pitch);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLTableElement>) => {
    const move = moveKey(event);
    const side = lines !== null && selected !== null ? treeKey(event) : null;
    if (move === null && side === null) {
      onOtherKey?.(event);
      return;
    }
    event.preventDefault();
    setKeys(true);
    if (move !== null) {
      onMoveKey(move);
      return;
    }
    const step = side && lines && selected !== null ? treeStep(lines, selected, side) : null;
    if (step === null) return;
    if (step.kind === 'move') go(step.to);
    else onToggle(selected!);
  };

  const onPointerDown = useCallback(() => setKeys(false), []);
  return { keys, onKeyDown, onPointerDown };
}
