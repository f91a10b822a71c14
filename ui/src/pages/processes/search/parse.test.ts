import { describe, expect, it } from 'vitest';
import { parseDecimal, parseLeadingInteger, sizeInKb } from './parse';

describe('sizeInKb', () => {
  it.each([
    ['900 Kb', 900],
    ['1.5 Mb', 1536],
    ['2.00 Gb', 2 * 1024 * 1024],
    ['512.00 B', 0.5],
    ['2048.00 B/s', 2],
    ['1.50 Kb/s', 1.5],
    ['3 mb', 3072], // unit words compare without regard to case
    ['7 parsecs', 7], // an unknown unit word counts 1
    ['7 constructor', 7],
    ['900', 900], // a bare number is a plain decimal, not 90 with a unit word '0'
    ['12.5', 12.5],
    [null, 0],
    [undefined, 0],
    [42, 0], // not a text
  ])('%j gives %d', (text, kb) => {
    expect(sizeInKb(text)).toBe(kb);
  });

  it.each(['N/A', '', 'Kb'])('%j is not a number', (text) => {
    expect(sizeInKb(text)).toBeNaN();
  });
});

describe('number readers', () => {
  it.each([
    ['3.25', 3.25],
    ['0.00', 0],
    ['12', 12],
    ['3.0.1', NaN],
    ['abc', NaN],
    ['', NaN],
    [null, NaN],
  ])('parseDecimal(%j) is %d', (text, n) => {
    expect(parseDecimal(text)).toBe(n);
  });

  it.each([
    ['10', 10],
    ['9x', 9],
    ['x9', NaN],
    [null, NaN],
  ])('parseLeadingInteger(%j) is %d', (text, n) => {
    expect(parseLeadingInteger(text)).toBe(n);
  });
});
