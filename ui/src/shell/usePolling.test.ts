import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, renderHook } from '@testing-library/react';
import { installFakeHost, type FakeHost } from './testing/fakeHost';
import { setWindowHidden } from './testing/fakeWindow';
import { MAX_TIMER_MS, timerDelay, usePolling } from './usePolling';

let host: FakeHost;
let posted: FakeHost['posted'];
beforeEach(() => {
  vi.useFakeTimers();
  host = installFakeHost();
  posted = host.posted;
});
afterEach(() => {
  // Hooks left mounted would all start over when a later test shows the window again.
  cleanup();
  delete window.__quorvane_window_hidden;
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('usePolling', () => {
  it('calls at once and on every tick, even while earlier calls are unanswered', () => {
    renderHook(() => usePolling('get_sensors', 2000, () => undefined));
    expect(host.commands()).toEqual(['get_sensors']);
    act(() => void vi.advanceTimersByTime(1999));
    expect(posted).toHaveLength(1);
    act(() => void vi.advanceTimersByTime(4001));
    expect(posted).toHaveLength(4);
  });

  it('applies answers in arrival order', async () => {
    const seen: unknown[] = [];
    renderHook(() => usePolling('get_disks', 1000, (d) => void seen.push(d)));
    act(() => void vi.advanceTimersByTime(1000));
    await host.answer(posted[1], 'second');
    await host.answer(posted[0], 'first');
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
    await host.answer(posted[0], ['late']);
    await host.fail(posted[1], 'gone');
    expect(seen).toEqual([]);
    expect(errors).not.toHaveBeenCalled();
  });

  it('logs a failure with the page text and keeps polling', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const onError = vi.fn();
    renderHook(() =>
      usePolling('get_batteries', 1000, () => undefined, { errorText: 'Battery error:', onError }),
    );
    await host.fail(posted[0], 'no battery');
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

  it('polls at the minimum when the settings hold no period at all', () => {
    const missing = (JSON.parse('{}') as { period: number }).period;
    renderHook(() => usePolling('get_sensors', missing, () => undefined));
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

describe('usePolling with arguments and a stop condition', () => {
  it('posts the arguments; the same values again change nothing, new ones start over', () => {
    const { rerender } = renderHook(
      ({ pid }) => usePolling('get_process_details', 1000, () => undefined, { args: { pid } }),
      { initialProps: { pid: '7' } },
    );
    expect(posted[0]).toMatchObject({ cmd: 'get_process_details', pid: '7' });
    act(() => void vi.advanceTimersByTime(500));
    rerender({ pid: '7' });
    expect(posted).toHaveLength(1);
    rerender({ pid: '8' });
    expect(posted.map((m) => m.pid)).toEqual(['7', '8']);
    act(() => void vi.advanceTimersByTime(999));
    expect(posted).toHaveLength(2);
    act(() => void vi.advanceTimersByTime(1));
    expect(posted.map((m) => m.pid)).toEqual(['7', '8', '8']);
  });

  it('reads argsAt at each call, the latest function included, without starting over', () => {
    let n = 0;
    const { rerender } = renderHook(
      ({ prefix }) =>
        usePolling('get_process_details', 1000, () => undefined, {
          args: { pid: 'unused' },
          argsAt: () => ({ pid: `${prefix}${n++}` }),
        }),
      { initialProps: { prefix: 'a' } },
    );
    act(() => void vi.advanceTimersByTime(1000));
    rerender({ prefix: 'b' });
    act(() => void vi.advanceTimersByTime(1000));
    expect(posted.map((m) => m.pid)).toEqual(['a0', 'a1', 'b2']);
  });

  it('asks nothing while stopped, drops the answers then due, and starts over when let go', async () => {
    const seen: unknown[] = [];
    const { rerender } = renderHook(
      ({ stopped }) => usePolling('get_sensors', 1000, (d) => void seen.push(d), { stopped }),
      { initialProps: { stopped: false } },
    );
    rerender({ stopped: true });
    act(() => void vi.advanceTimersByTime(5000));
    expect(posted).toHaveLength(1);
    await host.answer(posted[0], 'late');
    expect(seen).toEqual([]);
    rerender({ stopped: false });
    expect(posted).toHaveLength(2);
    act(() => void vi.advanceTimersByTime(1000));
    expect(posted).toHaveLength(3);
  });

  it('starts over on a new restart value, calling onStart before the first call', () => {
    const started: number[] = [];
    const { rerender } = renderHook(
      ({ range }) =>
        usePolling('get_disks', 1000, () => undefined, {
          restartOn: [range],
          onStart: () => void started.push(posted.length),
        }),
      { initialProps: { range: '15m' } },
    );
    rerender({ range: '15m' });
    rerender({ range: '1h' });
    expect(started).toEqual([0, 1]);
    expect(posted).toHaveLength(2);
  });

  it('leaves failures to onError alone when errorText is null', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const onError = vi.fn();
    renderHook(() =>
      usePolling('get_sensors', 1000, () => undefined, { errorText: null, onError }),
    );
    await host.fail(posted[0], 'gone');
    expect(onError).toHaveBeenCalledWith('gone');
    expect(errors).not.toHaveBeenCalled();
  });
});

describe('usePolling in a hidden window', () => {
  it.each(['every period', 'after answer'] as const)(
    'on schedule "%s" asks nothing while hidden, drops answers then due, and calls at once when shown',
    async (schedule) => {
      const seen: unknown[] = [];
      renderHook(() => usePolling('get_sensors', 1000, (d) => void seen.push(d), { schedule }));
      expect(posted).toHaveLength(1);
      setWindowHidden(true);
      await host.answer(posted[0], 'while hidden');
      act(() => void vi.advanceTimersByTime(60000));
      expect(posted).toHaveLength(1);
      expect(seen).toEqual([]);
      setWindowHidden(false);
      expect(posted).toHaveLength(2);
      await host.answer(posted[1], 'shown');
      act(() => void vi.advanceTimersByTime(1000));
      expect(posted).toHaveLength(3);
      expect(seen).toEqual(['shown']);
    },
  );

  it('starts nothing in a window that is already hidden, nor for a hidden document', () => {
    window.__quorvane_window_hidden = true;
    const { unmount } = renderHook(() => usePolling('get_sensors', 1000, () => undefined));
    act(() => void vi.advanceTimersByTime(5000));
    expect(posted).toHaveLength(0);
    unmount();
    delete window.__quorvane_window_hidden;
    const visibility = vi.spyOn(document, 'visibilityState', 'get').mockReturnValue('hidden');
    renderHook(() => usePolling('get_sensors', 1000, () => undefined));
    expect(posted).toHaveLength(0);
    visibility.mockReturnValue('visible');
    act(() => void document.dispatchEvent(new Event('visibilitychange')));
    expect(posted).toHaveLength(1);
  });
});

describe('usePolling after each answer', () => {
  it('makes one call at a time, the next a period after the answer or failure was handled', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    let finish = () => {};
    renderHook(() =>
      usePolling(
        'get_connection',
        1000,
        () =>
          new Promise<void>((resolve) => {
            finish = resolve;
          }),
        { schedule: 'after answer' },
      ),
    );
    act(() => void vi.advanceTimersByTime(5000));
    expect(posted).toHaveLength(1);
    // Answered, but onData is still at work: the next call waits for it.
    await host.answer(posted[0], { state: 'connected' });
    act(() => void vi.advanceTimersByTime(5000));
    expect(posted).toHaveLength(1);
    await act(async () => finish());
    act(() => void vi.advanceTimersByTime(999));
    expect(posted).toHaveLength(1);
    act(() => void vi.advanceTimersByTime(1));
    expect(posted).toHaveLength(2);
    await host.fail(posted[1], 'down');
    act(() => void vi.advanceTimersByTime(1000));
    expect(posted).toHaveLength(3);
  });

  it('reads a period function each time it arms the timer, without starting over', async () => {
    let period = 1000;
    const { rerender } = renderHook(() =>
      usePolling(
        'get_history_span',
        () => period,
        () => undefined,
        { schedule: 'after answer' },
      ),
    );
    period = 3000;
    rerender();
    expect(posted).toHaveLength(1);
    await host.answer(posted[0], {});
    act(() => void vi.advanceTimersByTime(2999));
    expect(posted).toHaveLength(1);
    act(() => void vi.advanceTimersByTime(1));
    expect(posted).toHaveLength(2);
  });

  it('tells onData that polling stopped while it was at work, and arms nothing after', async () => {
    let signal: AbortSignal | undefined;
    let finish = () => {};
    const { unmount } = renderHook(() =>
      usePolling(
        'get_history_span',
        1000,
        (_, s) => {
          signal = s;
          return new Promise<void>((resolve) => {
            finish = resolve;
          });
        },
        { schedule: 'after answer' },
      ),
    );
    await host.answer(posted[0], {});
    expect(signal?.aborted).toBe(false);
    unmount();
    expect(signal?.aborted).toBe(true);
    await act(async () => finish());
    act(() => void vi.advanceTimersByTime(10000));
    expect(posted).toHaveLength(1);
  });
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
