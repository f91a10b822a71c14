import { describe, expect, it } from 'vitest';
import { identityOf, rowStart } from './identity';

describe('rowStart', () => {
  it.each([
    [{ pid: '1', start_ticks: 6132 }, 6132],
    [{ pid: '1', start_ticks: 0 }, 0],
    [{ pid: '1', start_ticks: null }, null],
    [{ pid: '1' }, null],
    // Nothing the native side would refuse as an argument is sent.
    [{ pid: '1', start_ticks: '6132' }, null],
    [{ pid: '1', start_ticks: -1 }, null],
    [{ pid: '1', start_ticks: 1.5 }, null],
    [{ pid: '1', start_ticks: 2 ** 60 }, null],
  ])('%j gives %j', (row, start) => {
    expect(rowStart(row)).toBe(start);
  });
});

describe('identityOf', () => {
  it("takes the start of the pid's row, or none when no row has the pid", () => {
    const rows = [
      { pid: '12', start_ticks: 6100 },
      { pid: '34', start_ticks: 7200 },
    ];
    expect(identityOf(rows, '34')).toEqual({ pid: '34', start: 7200 });
    expect(identityOf(rows, '56')).toEqual({ pid: '56', start: null });
  });
});
