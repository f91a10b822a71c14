import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, renderHook } from '@testing-library/react';
import { MAX_TIMER_MS, timerDelay, usePolling } from './usePolling';

type Message = { cmd: string; callback: number; error: number };
let posted: Message[] = [];
const g = window as unknown as Record<string, unknown>;
// Answers a posted message; flushes the promise callbacks inside act.
async function answer(m: Message, value: unknown, ok = true) {
  await act(async () => {
    (g[`_${ok ? m.callback : m.error}`] as (v: unknown) => void)(value);
  });
}

beforeEach(() => {
  vi.useFakeTimers();
  posted = [];
  window.__quorvane_post = (m) => void posted.push(m as unknown as Message);
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('usePolling', () => {
  it('calls at once and on every tick, even while earlier calls are unanswered', () => {
    renderHook(() => usePolling('get_sensors', 2000, () => undefined));
    expect(posted.map((m) => m.cmd)).toEqual(['get_sensors']);
    act(() => void vi.advanceTimersByTime(1999));
    expect(posted).toHaveLength(1);
    act(() => void vi.advanceTimersByTime(4001));
    expect(posted).toHaveLength(4);
  });

  it('applies answers in arrival order', async () => {
    const seen: unknown[] = [];
    renderHook(() => usePolling('get_disks', 1000, (d) => void seen.push(d)));
    act(() => void vi.advanceTimersByTime(1000));
    await answer(posted[1], 'second');
    await answer(posted[0], 'first');
    expect(seen).toEqual(['second', 'first']);
  });

  it('restarts on a new period: stops the timer, calls at once, ticks with the new period', () => {
    const { rerender } = renderHook(
      ({ period }) => usePolling('get_mem_info', period, () => undefined),
      {
        initialProps: { period: 1000 },
      },
    );
    act(() => void vi.advanceTimersByTime(500));
    rerender({ period: 3000 });
    expect(posted).toHaveLength(2);
    act(() => void vi.advanceTimersByTime(2999));
    expect(posted).toHaveLength(2);
    act(() => void vi.advanceTimersByTime(1));
    expect(posted).toHaveLength(3);
    // The same period again changes nothing.
    rerender({ period: 3000 });
    expect(posted).toHaveLength(3);
  });

  it('stops on removal and drops answers that come afterwards', async () => {
    const seen: unknown[] = [];
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const { unmount } = renderHook(() =>
      usePolling('get_processes', 1000, (d) => void seen.push(d)),
    );
    act(() => void vi.advanceTimersByTime(1000));
    unmount();
    act(() => void vi.advanceTimersByTime(10000));
    expect(posted).toHaveLength(2);
    await answer(posted[0], ['late']);
    await answer(posted[1], 'gone', false);
    expect(seen).toEqual([]);
    expect(errors).not.toHaveBeenCalled();
  });

  it('logs a failure with the page text and keeps polling', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const onError = vi.fn();
    renderHook(() =>
      usePolling('get_batteries', 1000, () => undefined, { errorText: 'Battery error:', onError }),
    );
    await answer(posted[0], 'no battery', false);
    expect(errors).toHaveBeenCalledWith('Battery error:', 'no battery');
    expect(onError).toHaveBeenCalledWith('no battery');
    act(() => void vi.advanceTimersByTime(1000));
    expect(posted).toHaveLength(2);
  });

  it('raises a zero period to the minimum instead of flooding the native side', () => {
    renderHook(() => usePolling('get_sensors', 0, () => undefined));
    act(() => void vi.advanceTimersByTime(1000));
    expect(posted).toHaveLength(11);
  });

  it.each([2 ** 31, 4294967295, Number.POSITIVE_INFINITY])(
    'a period of %s ms past the timer limit waits the longest delay instead of firing at once',
    (period) => {
      renderHook(() => usePolling('get_sensors', period, () => undefined));
      act(() => void vi.advanceTimersByTime(60000));
      expect(posted).toHaveLength(1);
      act(() => void vi.advanceTimersByTime(MAX_TIMER_MS - 60000));
      expect(posted).toHaveLength(2);
    },
  );
});

describe('timer delays', () => {
  it.each([
    [0, 100],
    [-5, 100],
    [Number.NaN, 100],
    [1000, 1000],
    [2147483647, 2147483647],
    [2147483648, 2147483647],
    [Number.POSITIVE_INFINITY, 2147483647],
  ])('a period of %s is armed as %s ms', (period, delay) => {
    expect(timerDelay(period)).toBe(delay);
  });
});
