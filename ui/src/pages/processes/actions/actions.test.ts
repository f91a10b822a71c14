import { describe, expect, it } from 'vitest';
import {
  actionKey,
  escapeStep,
  MENU_ENTRIES,
  menuStep,
  placeInView,
  type KeyPress,
} from './actions';

const press = (key: string, mods: Partial<KeyPress> = {}): KeyPress => ({
  key,
  shiftKey: false,
  ctrlKey: false,
  altKey: false,
  metaKey: false,
  ...mods,
});

describe('actionKey', () => {
  it.each<[KeyPress, ReturnType<typeof actionKey>]>([
    [press('Enter'), 'details'],
    [press('Delete'), 'end'],
    [press('Escape'), 'escape'],
    [press('ContextMenu'), 'menu'],
    [press('F10', { shiftKey: true }), 'menu'],
    // F10 alone, and the keys with other modifiers, belong to someone else.
    [press('F10'), null],
    [press('Enter', { shiftKey: true }), null],
    [press('Delete', { ctrlKey: true }), null],
    [press('F10', { shiftKey: true, altKey: true }), null],
    [press('1', { altKey: true }), null],
    [press('f', { ctrlKey: true }), null],
    [press('Backspace'), null],
    [press('ArrowDown'), null],
  ])('%j gives %s', (key, action) => {
    expect(actionKey(key)).toBe(action);
  });
});

describe('escapeStep', () => {
  it.each([
    [true, true, true, 'menu'],
    [false, true, true, 'details'],
    [false, false, true, 'selection'],
    [false, false, false, null],
    [true, false, false, 'menu'],
  ] as const)('menu %s, details %s, selected %s: %s', (menuOpen, detailsOpen, selected, step) => {
    expect(escapeStep({ menuOpen, detailsOpen, selected })).toBe(step);
  });
});

describe('the menu', () => {
  it('offers End, Kill, Stop, Continue and Details with their signals', () => {
    expect(
      MENU_ENTRIES.map((e) => (e.action.kind === 'signal' ? e.action.signal : 'details')),
    ).toEqual(['term', 'kill', 'stop', 'cont', 'details']);
  });

  it.each([
    [0, 'ArrowDown', 1],
    [4, 'ArrowDown', 0],
    [0, 'ArrowUp', 4],
    [2, 'Home', 0],
    [2, 'End', 4],
    [2, 'x', null],
  ])('from %d, %s goes to %s', (from, key, to) => {
    expect(menuStep(from, key, 5)).toBe(to);
  });

  it.each([
    // room to the right and below: at the point
    [
      { x: 100, y: 100 },
      { left: 100, top: 100 },
    ],
    // near the right and bottom edges: moved in just enough
    [
      { x: 750, y: 580 },
      { left: 640, top: 450 },
    ],
    // a box larger than the view: at the top left corner
    [
      { x: 5, y: 5 },
      { left: 5, top: 5 },
    ],
  ])('a menu opened at %j is placed at %j', (point, place) => {
    expect(placeInView(point, { width: 160, height: 150 }, { width: 800, height: 600 })).toEqual(
      place,
    );
  });

  it.each([
    ['room below the row: under it', 300, 260, 150, 300],
    ['no room below: above the row', 580, 540, 150, 390],
    ['no room either side: kept inside the view', 300, 260, 500, 100],
  ])('a menu beside a row, %s', (_, y, above, height, top) => {
    const view = { width: 800, height: 600 };
    expect(placeInView({ x: 50, y, above }, { width: 160, height }, view).top).toBe(top);
  });

  it('never places a box off the top or left edge', () => {
    expect(
      placeInView({ x: 50, y: 50 }, { width: 900, height: 700 }, { width: 800, height: 600 }),
    ).toEqual({ left: 0, top: 0 });
  });
});
