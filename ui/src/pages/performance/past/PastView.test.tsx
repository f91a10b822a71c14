import { act, cleanup, render, screen } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { setupI18n } from '../../../i18n';
import { performanceDefaults } from '../../../shell/config';
import { fakeHistory } from '../../../shell/testing/fakeHistory';
import { installFakeHost, type FakeHost } from '../../../shell/testing/fakeHost';
import { PerformanceSettingsContext } from '../store';
import type { PastChartOptions } from './pastChart';
import { PastView } from './PastView';
import { seriesForView } from './series';
import { clockText } from './format';
import type { PastRange } from './ranges';

// A stand-in for the Chart.js chart: keeps the options (to point and click as a person would)
// and what it was last asked to draw.
const charts: { options: PastChartOptions; shown: unknown[] }[] = [];
vi.mock('./pastChart', () => ({
  buildPastChart: (_canvas: unknown, options: PastChartOptions) => {
    const chart = {
      options,
      shown: [] as unknown[],
      chartArea: { left: 40, right: 600, top: 10, bottom: 200 },
    };
    charts.push(chart);
    return {
      ...chart,
      draw() {},
      destroy() {},
      get chartArea() {
        return chart.chartArea;
      },
    };
  },
  showPast: (chart: { options: PastChartOptions }, lines: unknown[]) => {
    charts.find((c) => c.options === chart.options)?.shown.push(lines);
  },
}));

let host: FakeHost;
beforeAll(async () => {
  await setupI18n('en');
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});
beforeEach(() => {
  charts.length = 0;
  host = installFakeHost();
});

function view(name = 'CPU', range: PastRange = '15m') {
  return render(
    <PerformanceSettingsContext.Provider value={performanceDefaults}>
      <PastView range={range} series={seriesForView(name)} title={name} />
    </PerformanceSettingsContext.Provider>,
  );
}

const graph = () => document.querySelector<HTMLElement>('[data-past-graph]')!;
const last = (cmd: string) => [...host.posted].reverse().find((m) => m.cmd === cmd)!;

describe('a past range', () => {
  it('draws the recorded series of the view, with the spike and the gap', async () => {
    const history = fakeHistory(Date.now());
    view();
    expect(graph().dataset.state).toBe('loading');
    await host.answerHistory(last('get_history_span'), history);
    const asked = last('get_history');
    expect(asked.series).toEqual(['cpu']);
    expect(Number(asked.to) - Number(asked.from)).toBe(15 * 60_000);
    await host.answerHistory(asked, history);
    expect(graph().dataset.state).toBe('ready');
    expect(screen.queryByText('Loading the history…')).toBeNull();
    // Fifteen minutes back from now: after the gap, so one unbroken line with the spike in it.
    expect(graph().dataset.gaps).toBe('0');
    expect(Math.max(...graph().dataset.maxima!.split(' ').map(Number))).toBe(97);
  });

  it.each([
    [
      'a history that cannot be read says why',
      { problem: 'the directory is read-only' },
      'No history is available: the directory is read-only',
    ],
    [
      'a history with nothing yet says so',
      { oldest: null, newest: null },
      'Nothing was recorded in this range.',
    ],
    [
      'a history that stopped before the range says so',
      { oldest: Date.now() - 90 * 60_000, newest: Date.now() - 60 * 60_000 },
      'Nothing was recorded in this range.',
    ],
    [
      'a device that is not recorded says so',
      { series: ['memory/used'] },
      'This device has no recorded history yet.',
    ],
  ])('%s', async (_, change, note) => {
    view();
    await host.answer(last('get_history_span'), { ...fakeHistory(Date.now()).span, ...change });
    expect(host.commands()).not.toContain('get_history');
    expect(graph().dataset.state).not.toBe('ready');
    expect(document.querySelector('[data-empty="history"]')?.textContent).toBe(note);
  });

  it('a failed call says the history is not available, with the error', async () => {
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
    view();
    await host.fail(last('get_history_span'), 'command get_history_span not found');
    expect(document.querySelector('[data-empty="history"]')?.textContent).toBe(
      'No history is available: command get_history_span not found',
    );
    expect(logged).toHaveBeenCalledWith(
      'Error fetching history:',
      'command get_history_span not found',
    );
    logged.mockRestore();
  });

  it('pointing reads the moment; clicking opens the busiest processes then, by rank', async () => {
    // At noon: the spike, six minutes old, is of today, so its moment is named by the time alone.
    // A run just after midnight would see yesterday's spike, which names its day too.
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date(2026, 11, 15, 12, 0, 0));
    const history = fakeHistory(Date.now());
    view();
    await host.answerHistory(last('get_history_span'), history);
    await host.answerHistory(last('get_history'), history);
    const chart = charts[charts.length - 1];
    // The drawn point nearest a moment inside the spike.
    const inSpike = history.spike.from + 4300;
    const times = graph().dataset.times!.split(' ').map(Number);
    const near = times.reduce((a, b) => (Math.abs(b - inSpike) < Math.abs(a - inSpike) ? b : a));

    act(() => chart.options.onPoint(inSpike));
    expect(document.querySelector('[data-readout-time]')?.textContent).toBe(clockText(near));
    expect(document.querySelector('[data-readout-series="cpu"]')?.textContent).toBe('Usage 97.0 %');

    act(() => chart.options.onPick(inSpike));
    const asked = last('get_processes_at');
    expect(asked.time).toBe(Math.round(near));
    await host.answerHistory(asked, history);
    // The panel names the sample's own time, the recorded moment nearest the click.
    const sample = history.processesAt({ time: near }).time;
    const panel = document.querySelector('[data-moment-panel]')!;
    expect(panel.querySelector('h3')?.textContent).toBe(`At ${clockText(sample)}`);
    const rows = [...panel.querySelectorAll('tbody tr')];
    expect(rows.map((r) => r.getAttribute('data-process'))).toEqual([
      'stress-ng',
      'firefox-esr',
      'Xorg',
      'systemd-journal',
    ]);
    expect(rows[0].getAttribute('title')).toBe('stress-ng --cpu 1 --timeout 10s');
    expect([...rows[0].querySelectorAll('td')].map((c) => c.textContent)).toEqual([
      '1',
      'stress-ng',
      'alice',
      '99.3 %',
      // The process table's units: 4200000 bytes are 4101 KiB.
      '4.00 Mb',
      '0.00 B/s',
      '0.00 B/s',
    ]);

    // Pointing off the line (before the oldest sample) reads nothing; a click there opens nothing.
    act(() => chart.options.onPoint(Date.now() - 50 * 60_000));
    expect(document.querySelector('[data-readout-time]')).toBeNull();
  });

  it('on the 24-hour range a click asks for its bucket and shows where the bucket peaked', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date(2026, 11, 15, 12, 0, 0));
    const history = fakeHistory(Date.now());
    view('CPU', '24h');
    await host.answerHistory(last('get_history_span'), history);
    const shown = last('get_history');
    await host.answerHistory(shown, history);
    const bucket = Math.ceil((Number(shown.to) - Number(shown.from)) / Number(shown.points));
    // The drawn point whose bucket holds the spike: it starts well before the spike.
    const times = graph().dataset.times!.split(' ').map(Number);
    const start = times.filter((t) => t <= history.spike.from).at(-1)!;
    expect(start + bucket).toBeGreaterThan(history.spike.to);
    expect(history.spike.from - start).toBeGreaterThan(4000);

    act(() => charts[charts.length - 1].options.onPick(start + bucket / 3));
    const asked = last('get_processes_at');
    expect(asked).toMatchObject({ from: start, to: start + bucket, series: 'cpu' });
    expect(asked.time).toBeUndefined();
    await host.answerHistory(asked, history);
    // The panel names the spike's sample and its burner, not the moment the bucket starts.
    const panel = document.querySelector('[data-moment-panel]')!;
    const peak = Number(panel.getAttribute('data-time'));
    expect(peak).toBeGreaterThanOrEqual(history.spike.from);
    expect(peak).toBeLessThanOrEqual(history.spike.to);
    expect(panel.querySelector('h3')?.textContent).toBe(`At ${clockText(peak)}`);
    expect(panel.querySelector('tbody tr')?.getAttribute('data-process')).toBe('stress-ng');
  });
});
