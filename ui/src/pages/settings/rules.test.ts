import { describe, expect, it } from 'vitest';
import {
  acceptedUpdateTime,
  chooserColor,
  fieldLabelKey,
  steppedUpdateTime,
  toggleColumn,
} from './rules';

describe('update-time fields', () => {
  it.each([
    ['3000', 3000],
    ['1000', 1000],
    ['1500', 1500],
    ['20000', 20000],
    [' 2500 ', 2500],
    ['01500', 1500],
    ['2147483647', 2147483647],
    ['999', null],
    ['1', null],
    ['15', null],
    ['0', null],
    ['', null],
    ['  ', null],
    ['abc', null],
    ['15a0', null],
    ['-2000', null],
    ['+2000', null],
    ['1500.5', null],
    ['1500.0', null],
    ['1e4', null],
    ['2147483648', null],
    ['4294967295', null],
    ['99999999999999999999', null],
  ])('%j gives %s', (text, expected) => {
    expect(acceptedUpdateTime(text)).toBe(expected);
  });

  it.each([
    ['2000', 2000, 1, 2100],
    ['2000', 2000, -1, 1900],
    ['1050', 2000, -1, 1000],
    ['1000', 2000, -1, 1000],
    ['2147483600', 2000, 1, 2147483647],
    // A text that is no period steps from the stored one.
    ['abc', 3000, 1, 3100],
    ['', 3000, -1, 2900],
    ['5', 'x', 1, 1100],
  ] as const)('%j (stored %j) stepped by %i gives %i', (text, stored, direction, expected) => {
    expect(steppedUpdateTime(text, stored, direction)).toBe(expected);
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
