import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, renderHook } from '@testing-library/react';
import { installFakeHost, type FakeHost } from './testing/fakeHost';
import { askEarly, EARLY_ANSWER_MS, takeEarly } from './earlyCalls';
import { usePolling } from './usePolling';

let host: FakeHost;
beforeEach(() => {
  vi.useFakeTimers();
  host = installFakeHost();
});
afterEach(() => {
  cleanup();
  takeEarly('get_processes');
  vi.useRealTimers();
});

describe('early calls', () => {
  it("the first poll takes the early call's answer; the next ticks ask as usual", async () => {
    askEarly('get_processes');
    const seen: unknown[] = [];
    renderHook(() => usePolling('get_processes', 2000, (rows) => void seen.push(rows)));
    expect(host.commands()).toEqual(['get_processes']);
    await host.answer(host.posted[0], [{ pid: '1' }]);
    expect(seen).toEqual([[{ pid: '1' }]]);
    vi.advanceTimersByTime(2000);
    expect(host.commands()).toEqual(['get_processes', 'get_processes']);
  });

  it('is taken once, and not at all once it is too old', () => {
    askEarly('get_processes');
    expect(takeEarly('get_processes')).toBeDefined();
    expect(takeEarly('get_processes')).toBeUndefined();

    askEarly('get_processes');
    vi.advanceTimersByTime(EARLY_ANSWER_MS + 1);
    renderHook(() => usePolling('get_processes', 2000, () => undefined));
    expect(host.commands()).toEqual(['get_processes', 'get_processes', 'get_processes']);
  });

  it('a failed early call is handed to the poll as its failure', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    askEarly('get_processes');
    const onError = vi.fn();
    renderHook(() => usePolling('get_processes', 2000, () => undefined, { onError }));
    await host.fail(host.posted[0], 'no /proc');
    expect(onError).toHaveBeenCalledWith('no /proc');
    error.mockRestore();
  });
});
