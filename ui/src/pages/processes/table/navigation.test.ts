import { describe, expect, it } from 'vitest';
import {
  moveKey,
  nextPosition,
  treeKey,
  treeStep,
  type MoveKey,
  type TreeStep,
} from './navigation';
import type { TreeLine } from '../tree/tree';

const key = (
  k: string,
  mods: Partial<Record<'altKey' | 'ctrlKey' | 'metaKey' | 'shiftKey', boolean>> = {},
) => ({
  key: k,
  altKey: false,
  ctrlKey: false,
  metaKey: false,
  shiftKey: false,
  ...mods,
});

describe('the navigation keys', () => {
  it.each<[ReturnType<typeof key>, MoveKey | null, 'ArrowLeft' | 'ArrowRight' | null]>([
    [key('ArrowDown'), 'ArrowDown', null],
    [key('End'), 'End', null],
    [key('ArrowLeft'), null, 'ArrowLeft'],
    // held with a modifier the keys are not the table's
    [key('ArrowDown', { altKey: true }), null, null],
    [key('Home', { ctrlKey: true }), null, null],
    [key('ArrowRight', { shiftKey: true }), null, null],
    [key('1', { altKey: true }), null, null],
    [key('f', { ctrlKey: true }), null, null],
    [key('Enter'), null, null],
    [key('a'), null, null],
  ])('%j', (event, move, tree) => {
    expect(moveKey(event)).toBe(move);
    expect(treeKey(event)).toBe(tree);
  });

  // 100 rows, 10 to a page, the row at 40 at the top of the view.
  it.each<[MoveKey, number | null, number | null]>([
    ['ArrowDown', 5, 6],
    ['ArrowUp', 5, 4],
    ['ArrowUp', 0, 0],
    ['ArrowDown', 99, 99],
    ['PageDown', 5, 15],
    ['PageDown', 95, 99],
    ['PageUp', 5, 0],
    ['PageUp', 50, 40],
    ['Home', 50, 0],
    ['End', 5, 99],
    // nothing selected
    ['ArrowDown', null, 40],
    ['PageUp', null, 40],
    ['Home', null, 0],
    ['End', null, 99],
  ])('%s from %j goes to %j', (k, from, to) => {
    expect(nextPosition(k, from, 100, 10, 40)).toBe(to);
  });

  it('goes nowhere in an empty table and at least one row per page', () => {
    expect(nextPosition('ArrowDown', null, 0, 10, 0)).toBeNull();
    expect(nextPosition('PageDown', 3, 10, 0, 0)).toBe(4);
    expect(nextPosition('ArrowDown', null, 5, 10, 9)).toBe(4);
  });
});

describe('Left and Right in the tree', () => {
  const line = (depth: number, hasChildren: boolean, expanded: boolean): TreeLine => ({
    depth,
    hasChildren,
    expanded,
    match: true,
    totals: null,
  });
  // 0 init (open) / 1 sshd (open) / 2 bash (leaf) / 3 cron (closed) / 4 kthreadd (closed, last)
  const lines = [
    line(0, true, true),
    line(1, true, true),
    line(2, false, true),
    line(1, true, false),
    line(0, true, false),
  ];
  it.each<[number, 'ArrowLeft' | 'ArrowRight', TreeStep | null]>([
    [0, 'ArrowRight', { kind: 'move', to: 1 }],
    [3, 'ArrowRight', { kind: 'expand' }],
    [2, 'ArrowRight', null],
    [1, 'ArrowLeft', { kind: 'collapse' }],
    [2, 'ArrowLeft', { kind: 'move', to: 1 }],
    [3, 'ArrowLeft', { kind: 'move', to: 0 }],
    [4, 'ArrowLeft', null],
    [9, 'ArrowLeft', null],
  ])('row %d, %s', (position, k, step) => {
    expect(treeStep(lines, position, k)).toEqual(step);
  });
});
