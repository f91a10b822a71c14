import { act, cleanup, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost, type FakeHost, type PostedMessage } from '../../shell/testing/fakeHost';
import { setWindowHidden } from '../../shell/testing/fakeWindow';
import { Feeds } from './Feeds';
import { createPerformanceStore } from './store';

const EVERY_TICK = [
  'get_interfaces',
  'get_cpu_informations',
  'get_mem_info',
  'get_gpu_informations',
  'get_network',
  'get_disks',
];
const WITH_TOTALS = [...EVERY_TICK, 'get_total_usages'];

/** The command names a batch message asked, in order. */
const batchOf = (message: PostedMessage) =>
  (message.commands as { cmd: string }[]).map((c) => c.cmd);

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
    expect(host.commands()).toEqual(['batch']);
    expect(batchOf(host.posted[0])).toEqual(WITH_TOTALS);
    const answers: unknown[] = WITH_TOTALS.map(() => ({ error: 'not this one' }));
    answers[1] = { ok: { ...store.getState().cpu, usage: 3 } };
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await host.answer(host.posted[0], answers);
    const before = store.getState().cpuHistory;
    expect(before.at(-1)).toBe(3);

    setWindowHidden(true);
    act(() => void vi.advanceTimersByTime(4500));
    expect(host.posted).toHaveLength(1);

    setWindowHidden(false);
    // Four ticks were missed: the history is asked first, and nothing else yet.
    expect(host.commands().slice(1)).toEqual(['get_history_span']);
    await host.answer(host.posted[1], {
      oldest: 0,
      newest: 1_004_000,
      period_ms: 2000,
      recorder: 'window',
      series: ['cpu', 'memory/used'],
      problem: null,
    });
    const ask = host.posted[2];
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
    // Then the poll starts over at once, the totals included.
    expect(host.commands().slice(3)).toEqual(['batch']);
    expect(batchOf(host.posted[3])).toEqual(WITH_TOTALS);
  });

  it('polls at once with the missed samples as gaps when the history cannot answer', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const store = createPerformanceStore();
    render(<Feeds store={store} period={1000} processesPeriod={1000} />);
    const before = store.getState().cpuHistory;
    setWindowHidden(true);
    act(() => void vi.advanceTimersByTime(2000));
    setWindowHidden(false);
    await host.fail(host.posted[1], 'no history');
    expect(store.getState().cpuHistory).toEqual([...before, NaN, NaN]);
    expect(host.commands().slice(2)).toEqual(['batch']);
  });
});

describe('the performance page asks once per tick', () => {
  // What each of the first ticks asks (one entry per message posted on that tick).
  it.each([
    {
      periods: '1 s graphs, 2 s totals',
      period: 1000,
      processesPeriod: 2000,
      ticks: [[WITH_TOTALS], [EVERY_TICK], [WITH_TOTALS], [EVERY_TICK], [WITH_TOTALS]],
    },
    {
      periods: 'equal periods',
      period: 1000,
      processesPeriod: 1000,
      ticks: [[WITH_TOTALS], [WITH_TOTALS], [WITH_TOTALS]],
    },
    {
      periods: '1 s graphs, 3 s totals',
      period: 1000,
      processesPeriod: 3000,
      ticks: [[WITH_TOTALS], [EVERY_TICK], [EVERY_TICK], [WITH_TOTALS]],
    },
    // Totals asked more often than the graphs keep a poll of their own at their own period.
    {
      periods: '2 s graphs, 1 s totals',
      period: 2000,
      processesPeriod: 1000,
      ticks: [
        [EVERY_TICK, 'get_total_usages'],
        ['get_total_usages'],
        [EVERY_TICK, 'get_total_usages'],
      ],
    },
  ])('$periods', ({ period, processesPeriod, ticks }) => {
    const store = createPerformanceStore();
    render(<Feeds store={store} period={period} processesPeriod={processesPeriod} />);
    const step = Math.min(period, processesPeriod);
    const seen: unknown[] = [];
    let read = 0;
    for (let i = 0; i < ticks.length; i++) {
      if (i > 0) act(() => void vi.advanceTimersByTime(step));
      seen.push(host.posted.slice(read).map((m) => (m.cmd === 'batch' ? batchOf(m) : m.cmd)));
      read = host.posted.length;
    }
    expect(seen).toEqual(ticks);
  });

  it('hands each answer of a tick to its figure, and a failed tick fails each figure', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const store = createPerformanceStore();
    render(<Feeds store={store} period={1000} processesPeriod={2000} />);
    const [first] = host.posted;
    const total = { cpu_usage: 10, memory_usage: 20, processes: '321', threads: '900' };
    await host.answer(first, [
      { ok: ['eth0'] },
      { ok: { ...store.getState().cpu, usage: 42 } },
      { error: 'no meminfo' },
      { error: 'no card' },
      { ok: [] },
      { ok: [] },
      { ok: total },
    ]);
    const s = store.getState();
    expect(s.interfaces).toEqual(['eth0']);
    expect(s.cpuHistory.at(-1)).toBe(42);
    expect(s.processes).toBe('321');
    expect(s.memory).toBeNull();
    expect(errors).toHaveBeenCalledWith('Error fetching memory data:', 'no meminfo');
    expect(errors).toHaveBeenCalledWith('Error fetching GPU data:', 'no card');
    expect(s.gpu).not.toBeNull(); // the placeholder: the failure is the empty answer

    errors.mockClear();
    act(() => void vi.advanceTimersByTime(1000));
    await host.fail(host.posted[1], 'not connected to box');
    expect(errors.mock.calls.map((c) => c[0] as string)).toEqual([
      'Error fetching data:',
      'Error fetching data:',
      'Error fetching memory data:',
      'Error fetching GPU data:',
      'Error fetching data:',
      'useDiskData › fetchOnce error',
    ]);
    expect(store.getState().cpuHistory.at(-1)).toBe(42);
  });
});
