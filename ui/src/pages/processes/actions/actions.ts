import type { TranslationKey } from '../../../i18n/en';
import type { SignalName } from '../../../contract';

/** What the menu, the action keys and a double click can do to the selected process. */
export type Action = { kind: 'signal'; signal: SignalName } | { kind: 'details' };

export interface MenuEntry {
  label: TranslationKey;
  action: Action;
}

/** The row menu's entries, in order. */
export const MENU_ENTRIES: readonly MenuEntry[] = [
  { label: 'proc.menu.end', action: { kind: 'signal', signal: 'term' } },
  { label: 'proc.menu.kill', action: { kind: 'signal', signal: 'kill' } },
  { label: 'proc.menu.stop', action: { kind: 'signal', signal: 'stop' } },
  { label: 'proc.menu.continue', action: { kind: 'signal', signal: 'cont' } },
  { label: 'proc.menu.details', action: { kind: 'details' } },
];

/** The keys the table answers besides moving the selection. */
export type ActionKey = 'details' | 'end' | 'escape' | 'menu';

export interface KeyPress {
  key: string;
  shiftKey: boolean;
  ctrlKey: boolean;
  altKey: boolean;
  metaKey: boolean;
}

/**
 * The action of a key pressed on the table: Enter opens the details, Delete ends the process,
 * Escape closes or clears, the Menu key and Shift+F10 open the menu. A key held with Ctrl, Alt
 * or Meta is someone else's shortcut (Alt+0 to Alt+4, Ctrl+F) and is no action here.
 */
export function actionKey(press: KeyPress): ActionKey | null {
  if (press.ctrlKey || press.altKey || press.metaKey) return null;
  if (press.key === 'F10') return press.shiftKey ? 'menu' : null;
  if (press.shiftKey) return null;
  switch (press.key) {
    case 'Enter':
      return 'details';
    case 'Delete':
      return 'end';
    case 'Escape':
      return 'escape';
    case 'ContextMenu':
      return 'menu';
    default:
      return null;
  }
}

/** What Escape does, first match first: close the menu, close the details, clear the selection. */
export function escapeStep(state: {
  menuOpen: boolean;
  detailsOpen: boolean;
  selected: boolean;
}): 'menu' | 'details' | 'selection' | null {
  if (state.menuOpen) return 'menu';
  if (state.detailsOpen) return 'details';
  if (state.selected) return 'selection';
  return null;
}

/**
 * The menu entry a key moves to from `current` among `count` entries: Down and Up step and wrap
 * around, Home and End go to the ends. Null for any other key.
 */
export function menuStep(current: number, key: string, count: number): number | null {
  if (count <= 0) return null;
  switch (key) {
    case 'ArrowDown':
      return (current + 1) % count;
    case 'ArrowUp':
      return (current - 1 + count) % count;
    case 'Home':
      return 0;
    case 'End':
      return count - 1;
    default:
      return null;
  }
}

/**
 * Where a box of `width` x `height` opens for a point (x, y) so that it stays inside the view:
 * to the right of and below the point, else moved left or up just enough, never off the top
 * or left edge. A point under a row (`above`: the row's top) flips the box above the row when it
 * has no room below, so that it never covers the row.
 */
export function placeInView(
  point: { x: number; y: number; above?: number },
  box: { width: number; height: number },
  view: { width: number; height: number },
): { left: number; top: number } {
  const left = Math.max(0, Math.min(point.x, view.width - box.width));
  const below = point.y + box.height <= view.height;
  const flipped = point.above !== undefined && !below && point.above - box.height >= 0;
  const top = flipped
    ? point.above! - box.height
    : Math.max(0, Math.min(point.y, view.height - box.height));
  return { left, top };
}
