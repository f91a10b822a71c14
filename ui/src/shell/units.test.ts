import { describe, expect, it } from 'vitest';
import {
  formatDecimalUnits,
  lightenColor,
  processMemoryText,
  processSpeedText,
  toDecimalUnits,
} from './units';

describe('toDecimalUnits', () => {
  it.each([
    [null, 0, 'B'],
    [undefined, 0, 'B'],
    [0, 0, 'B'],
    ['0', 0, 'B'],
    [999, 999, 'B'],
    [1000, 1, 'KB'],
    [1500, 1.5, 'KB'],
    [999999, 1000, 'KB'],
    [1500000, 1.5, 'MB'],
    [1234567, 1.23, 'MB'],
    [1000000000, 1, 'GB'],
    ['16384000000', 16.38, 'GB'],
    [2.5e12, 2500, 'GB'],
    ['12.5', 12.5, 'B'],
    ['not a number', 0, 'B'],
    ['', 0, 'B'],
  ] as const)('%s gives %s %s', (input, value, unit) => {
    expect(toDecimalUnits(input)).toEqual({ value, unit });
  });

  it('prints the value, a space and the unit', () => {
    expect(formatDecimalUnits(1500000)).toBe('1.5 MB');
  });
});

// The process table's own texts come from the native side; these must read the same for the
// same figures (its unit tests hold the same cases).
describe('the process table units', () => {
  it.each([
    [0, '0 Kb'],
    [1000 * 1024, '1000 Kb'],
    [1004 * 1024, '0.98 Mb'],
    [1152 * 1024, '1.12 Mb'],
    [1408 * 1024, '1.38 Mb'],
    [524_288_000, '500.00 Mb'],
    [1_000_000 * 1024, '976.56 Mb'],
    [1_200_000 * 1024, '1.14 Gb'],
    [1023, '0 Kb'],
  ])('%d bytes resident read %s', (bytes, text) => {
    expect(processMemoryText(bytes)).toBe(text);
  });

  it.each([
    [0, '0.00 B/s'],
    [1023, '1023.00 B/s'],
    [1024, '1.00 Kb/s'],
    [12_000, '11.72 Kb/s'],
    [1_048_576, '1.00 Mb/s'],
    [1_073_741_824, '1.00 Gb/s'],
    [Number.NaN, '0.00 B/s'],
  ])('%d bytes per second read %s', (speed, text) => {
    expect(processSpeedText(speed)).toBe(text);
  });
});

describe('lightenColor', () => {
  it.each([
    ['#2d2d2d', 0.05, '#3a3a3a'],
    ['#2d2d2d', 0.1, '#474747'],
    ['#2d2d2d', 0.15, '#535353'],
    ['#ffffff', 0.1, '#fff'],
    ['#000000', 2, '#fff'],
    ['#ff0000', 0.1, '#f33'],
  ])('%s lightened by %s gives %s', (color, amount, expected) => {
    expect(lightenColor(color, amount)).toBe(expected);
  });

  it('returns a colour it cannot read unchanged', () => {
    expect(lightenColor('not-a-colour', 0.1)).toBe('not-a-colour');
  });
});
