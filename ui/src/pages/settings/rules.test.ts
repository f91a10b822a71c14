import { describe, expect, it } from 'vitest';
import { acceptedUpdateTime, chooserColor, fieldLabelKey, toggleColumn } from './rules';

describe('update-time fields', () => {
  it.each([
    ['3000', 3000],
    ['1000', 1000],
    ['999', null],
    ['', null],
    ['  ', null],
    ['abc', null],
    ['-2000', null],
    ['1500.5', null],
    ['4294967295', 4294967295],
    ['4294967296', null],
  ])('%j gives %s', (text, expected) => {
    expect(acceptedUpdateTime(text)).toBe(expected);
  });
});

describe('column checkboxes', () => {
  const defaults = ['user', 'pid', 'ppid', 'name', 'state', 'memory', 'cpu_usage'];

  it('unticking and ticking memory moves it to the end', () => {
    const unticked = toggleColumn(defaults, 'memory');
    expect(unticked).toEqual(['user', 'pid', 'ppid', 'name', 'state', 'cpu_usage']);
    expect(toggleColumn(unticked, 'memory')).toEqual([...unticked, 'memory']);
  });

  it.each([
    [['pid'], 'pid', []],
    [[], 'read_disk_speed', ['read_disk_speed']],
  ])('toggles %j with %s to %j without changing the old list', (before, field, after) => {
    const copy = [...before];
    expect(toggleColumn(before, field)).toEqual(after);
    expect(before).toEqual(copy);
  });
});

describe('colour choosers', () => {
  it.each([
    ['#2B2B2B', '#2b2b2b'],
    ['#333', '#333333'],
    ['#ff6384', '#ff6384'],
    ['red', '#000000'],
    [null, '#000000'],
  ])('shows %j as %s', (stored, shown) => {
    expect(chooserColor(stored)).toBe(shown);
  });
});

describe('field texts', () => {
  it.each([
    ['processes_update_time', 'processes_config.update_time'],
    ['heatbar_color_one', 'heatbar_config.color_one'],
    ['navbar_search_background_color', 'navbar_config.search_background_color'],
  ])('labels %s with %s', (setting, key) => {
    expect(fieldLabelKey(setting)).toBe(key);
  });
});
