import { act, cleanup, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost, type FakeHost } from '../../shell/testing/fakeHost';
import { setWindowHidden } from '../../shell/testing/fakeWindow';
import { Feeds } from './Feeds';
import { createPerformanceStore } from './store';

const POLLS = [
  'get_interfaces',
  'get_cpu_informations',
  'get_total_usages',
  'get_mem_info',
  'get_gpu_informations',
  'get_network',
  'get_disks',
];

let host: FakeHost;
beforeEach(() => {
  vi.useFakeTimers({ now: 1_000_000 });
  host = installFakeHost();
});
afterEach(() => {
  cleanup();
  delete window.__quorvane_window_hidden;
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('the performance page in a window hidden and shown again', () => {
  it('asks nothing while hidden, then fills the missed samples from the history before polling', async () => {
    const store = createPerformanceStore();
    render(<Feeds store={store} period={1000} processesPeriod={1000} />);
    expect(host.commands()).toEqual(POLLS);
    const cpu = host.messagesOf('get_cpu_informations')[0];
    await host.answer(cpu, { ...store.getState().cpu, usage: 3 });
    const before = store.getState().cpuHistory;

    setWindowHidden(true);
    act(() => void vi.advanceTimersByTime(4500));
    expect(host.posted).toHaveLength(POLLS.length);

    setWindowHidden(false);
    // Four ticks were missed: the history is asked first, and nothing else yet.
    expect(host.commands().slice(POLLS.length)).toEqual(['get_history_span']);
    await host.answer(host.posted[POLLS.length], {
      oldest: 0,
      newest: 1_004_000,
      period_ms: 2000,
      recorder: 'window',
      series: ['cpu', 'memory/used'],
      problem: null,
    });
    const ask = host.posted[POLLS.length + 1];
    expect(ask).toMatchObject({
      cmd: 'get_history',
      series: ['cpu'],
      from: 1_000_000,
      to: 1_004_000,
      points: 4,
    });
    const p = (t: number, avg: number) => ({ t, avg, min: avg, max: avg });
    await host.answer(ask, [
      { name: 'cpu', unit: 'percent', points: [p(1_002_000, 40.7), p(1_004_000, 60)] },
    ]);
    expect(store.getState().cpuHistory).toEqual([...before, 40, 40, 60, 60]);
    // Then every poll starts over at once.
    expect(host.commands().slice(POLLS.length + 2)).toEqual(POLLS);
  });

  it('polls at once with the missed samples as gaps when the history cannot answer', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const store = createPerformanceStore();
    render(<Feeds store={store} period={1000} processesPeriod={1000} />);
    const before = store.getState().cpuHistory;
    setWindowHidden(true);
    act(() => void vi.advanceTimersByTime(2000));
    setWindowHidden(false);
    await host.fail(host.posted[POLLS.length], 'no history');
    expect(store.getState().cpuHistory).toEqual([...before, NaN, NaN]);
    expect(host.commands().slice(POLLS.length + 1)).toEqual(POLLS);
  });
});
