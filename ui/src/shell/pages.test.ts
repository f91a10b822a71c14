import { describe, expect, it } from 'vitest';
import { isFindShortcut, shortcutTarget } from './pages';

const keys = { ctrlKey: false, altKey: false, shiftKey: false, metaKey: false };

describe('keyboard shortcuts', () => {
  it.each([
    [{ key: '0', altKey: true }, 'Config'],
    [{ key: '3', altKey: true }, 'Sensors'],
    [{ key: '4', altKey: true }, 'Disks'],
    [{ key: '5', altKey: true }, null],
    [{ key: '3', altKey: false }, null],
  ])('%j leads to %s', (event, page) => {
    expect(shortcutTarget(event)).toBe(page);
  });

  it.each([
    [{ key: 'f', ctrlKey: true }, true],
    [{ key: 'F', ctrlKey: true }, true],
    // The F key of a Russian layout writes а.
    [{ key: 'а', code: 'KeyF', ctrlKey: true }, true],
    [{ key: 'f' }, false],
    [{ key: 'f', ctrlKey: true, shiftKey: true }, false],
    [{ key: 'f', ctrlKey: true, altKey: true }, false],
    [{ key: 'g', code: 'KeyG', ctrlKey: true }, false],
  ])('%j is the search shortcut: %s', (event, expected) => {
    expect(isFindShortcut({ ...keys, ...event })).toBe(expected);
  });
});
