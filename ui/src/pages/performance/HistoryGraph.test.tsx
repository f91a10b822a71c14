import { act, render } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { performanceDefaults } from '../../shell/config';
import { DetailView } from './DetailView';
import { HistoryGraph } from './HistoryGraph';
import { GraphShownContext, PerformanceSettingsContext } from './store';
import { createGraphClock, type GraphClock } from './useGraphClock';

// A stand-in for the Chart.js chart that records what the graph asks of it.
interface FakeChart {
  built: { colour: string; secondColour: string; maxValue: number | undefined };
  data: { labels: string[]; datasets: { data: number[] }[] };
  updates: number;
  destroyed: boolean;
  update: () => void;
  destroy: () => void;
}
const charts: FakeChart[] = [];
vi.mock('./chart', () => ({
  buildChart: (
    _canvas: unknown,
    colour: string,
    secondColour: string,
    maxValue: number | undefined,
  ) => {
    const chart: FakeChart = {
      built: { colour, secondColour, maxValue },
      data: { labels: [], datasets: [{ data: [] }, { data: [] }] },
      updates: 0,
      destroyed: false,
      update() {
        this.updates++;
      },
      destroy() {
        this.destroyed = true;
      },
    };
    charts.push(chart);
    return chart;
  },
}));

const settings = (changes = {}) => ({
  ...performanceDefaults,
  performance_update_time: 1500,
  ...changes,
});

// Counts the draws of the element around the graph: a tick must not redraw it.
let ownerDraws = 0;
function Owner({ children }: { children: ReactNode }) {
  ownerDraws++;
  return children;
}

function graph(
  clock: GraphClock,
  first: number[],
  maxValue?: number,
  config = settings(),
  shown = true,
) {
  return (
    <PerformanceSettingsContext.Provider value={config}>
      <GraphShownContext.Provider value={shown}>
        <Owner>
          <HistoryGraph tick={clock} firstGraphValue={first} maxValue={maxValue} />
        </Owner>
      </GraphShownContext.Provider>
    </PerformanceSettingsContext.Provider>
  );
}

describe('HistoryGraph', () => {
  beforeEach(() => {
    charts.length = 0;
  });

  it('changes only on a tick, and is rebuilt only for a new colour or top', () => {
    const clock = createGraphClock();
    const view = render(graph(clock, [1, 2], 100));
    expect(charts).toHaveLength(1);
    expect(charts[0].built).toEqual({ colour: '#09ffff', secondColour: '#ff6384', maxValue: 100 });
    expect(charts[0].data.labels).toEqual(['0s']);
    expect(charts[0].data.datasets[0].data).toEqual([1, 2]);

    // New samples between ticks change nothing.
    view.rerender(graph(clock, [1, 2, 3], 100));
    expect(charts[0].updates).toBe(1);
    expect(charts[0].data.datasets[0].data).toEqual([1, 2]);

    // Ticks redraw the graph, not the element around it.
    const samples = Array.from({ length: 30 }, (_, i) => i);
    view.rerender(graph(clock, samples, 100));
    const draws = ownerDraws;
    for (let tick = 1; tick <= 21; tick++) act(() => clock.advance());
    expect(ownerDraws).toBe(draws);
    expect(charts[0].updates).toBe(22);
    expect(charts).toHaveLength(1);
    expect(charts[0].data.labels).toHaveLength(20);
    expect(charts[0].data.labels.slice(0, 3)).toEqual(['3s', '4.5s', '6s']);
    expect(charts[0].data.datasets[0].data).toEqual(samples.slice(10));

    // A new top: a new chart with empty labels until the next tick.
    view.rerender(graph(clock, samples, 16));
    expect(charts).toHaveLength(2);
    expect(charts[0].destroyed).toBe(true);
    expect(charts[1].data.labels).toEqual([]);

    view.rerender(graph(clock, samples, 16, settings({ performance_graph_color: '#123456' })));
    expect(charts).toHaveLength(3);
    expect(charts[2].built.colour).toBe('#123456');

    // A new period adds a label at once, for the same tick.
    view.rerender(
      graph(
        clock,
        samples,
        16,
        settings({ performance_graph_color: '#123456', performance_update_time: 2000 }),
      ),
    );
    expect(charts).toHaveLength(3);
    expect(charts[2].data.labels).toEqual(['42s']);
  });

  it('keeps a hidden graph current without drawing it, and draws it when shown', () => {
    const clock = createGraphClock();
    const view = render(graph(clock, [5], 100, settings(), false));
    view.rerender(graph(clock, [5, 6], 100, settings(), false));
    act(() => clock.advance());
    expect(charts[0].updates).toBe(0);
    expect(charts[0].data.labels).toEqual(['0s', '1.5s']);
    expect(charts[0].data.datasets[0].data).toEqual([5, 6]);
    view.rerender(graph(clock, [5, 6, 7], 100, settings(), true));
    expect(charts[0].updates).toBe(1);
    expect(charts[0].data.datasets[0].data).toEqual([5, 6]);
  });
});

describe('HistoryGraph out of sight', () => {
  // The observers the graphs made, to move their boxes in and out of sight by hand.
  const observers: { callback: IntersectionObserverCallback; disconnected: boolean }[] = [];
  class FakeObserver {
    record: (typeof observers)[number];
    constructor(callback: IntersectionObserverCallback) {
      this.record = { callback, disconnected: false };
      observers.push(this.record);
    }
    observe() {}
    disconnect() {
      this.record.disconnected = true;
    }
  }
  const sight = (isIntersecting: boolean) =>
    act(() => {
      for (const o of observers.filter((o) => !o.disconnected)) {
        o.callback([{ isIntersecting } as IntersectionObserverEntry], {} as IntersectionObserver);
      }
    });

  beforeEach(() => {
    charts.length = 0;
    observers.length = 0;
    vi.stubGlobal('IntersectionObserver', FakeObserver);
  });
  afterEach(() => vi.unstubAllGlobals());

  it('draws nothing while scrolled out of sight, and draws once when it comes back', () => {
    const clock = createGraphClock();
    const view = render(graph(clock, [1], 100));
    expect(charts[0].updates).toBe(1);
    sight(false);
    view.rerender(graph(clock, [1, 2], 100));
    act(() => clock.advance());
    act(() => clock.advance());
    expect(charts[0].updates).toBe(1);
    expect(charts[0].data.datasets[0].data).toEqual([1, 2]);
    sight(true);
    expect(charts[0].updates).toBe(2);
    // Back in sight with nothing new: no second draw; the next tick draws as usual.
    sight(true);
    expect(charts[0].updates).toBe(2);
    act(() => clock.advance());
    expect(charts[0].updates).toBe(3);
    // In sight but in a hidden view: still nothing drawn.
    view.rerender(graph(clock, [1, 2], 100, settings(), false));
    act(() => clock.advance());
    sight(true);
    expect(charts[0].updates).toBe(3);
    view.unmount();
    expect(observers.every((o) => o.disconnected)).toBe(true);
  });
});

describe('DetailView', () => {
  const view = (clock: GraphClock, shown: boolean, usage: string) => (
    <PerformanceSettingsContext.Provider value={settings()}>
      <GraphShownContext.Provider value={shown}>
        <DetailView tick={clock} title="CPU" subtitle={`${usage} subtitle`} first={[]}>
          <span data-testid="usage">{usage}</span>
        </DetailView>
      </GraphShownContext.Provider>
    </PerformanceSettingsContext.Provider>
  );

  it('leaves the figures of a hidden view as they were, and brings them up to date when shown', () => {
    const clock = createGraphClock();
    const page = render(view(clock, true, '10'));
    page.rerender(view(clock, false, '20'));
    page.rerender(view(clock, false, '30'));
    expect(page.getByTestId('usage').textContent).toBe('10');
    expect(page.getByText('10 subtitle')).toBeTruthy();
    page.rerender(view(clock, true, '40'));
    expect(page.getByTestId('usage').textContent).toBe('40');
    expect(page.getByText('40 subtitle')).toBeTruthy();
  });
});
