import { useCallback, useContext, useEffect, useRef } from 'react';
import { buildChart, type LineChart } from './chart';
import { labelsThrough } from './clock';
import { lastOf, SHORT_HISTORY } from './history';
import { GraphShownContext, usePerformanceSettings } from './store';
import type { GraphClock } from './useGraphClock';

export interface HistoryGraphProps {
  /** The graph's clock: the graph changes only on its ticks. */
  tick: GraphClock;
  firstGraphValue: readonly number[];
  secondGraphValue?: readonly number[];
  /** Top of the vertical axis; chosen from the data when not given. */
  maxValue?: number;
  height?: string;
  width?: string;
}

const NONE: readonly number[] = [];

/**
 * A line graph of one or two histories. The chart is built when the element is created and
 * again only when a graph colour or the top changes; each clock tick replaces its labels and
 * data and redraws without animation. Samples that arrive between ticks wait for the next one.
 * The graph follows its clock by itself, so a tick costs no redraw of the elements around it.
 */
export function HistoryGraph({
  tick: clock,
  firstGraphValue,
  secondGraphValue = NONE,
  maxValue,
  height = '40vh',
  width = '80vw',
}: HistoryGraphProps) {
  const settings = usePerformanceSettings();
  const colour = settings.performance_graph_color;
  const secondColour = settings.performance_sec_graph_color;
  const period = settings.performance_update_time;
  const shown = useContext(GraphShownContext);

  const box = useRef<HTMLDivElement>(null);
  const canvas = useRef<HTMLCanvasElement>(null);
  const chart = useRef<LineChart | null>(null);
  // What a tick reads: the latest lists, period and visibility (none of them is a reason to
  // redraw by itself).
  const latest = useRef({ firstGraphValue, secondGraphValue, period, shown });
  useEffect(() => {
    latest.current = { firstGraphValue, secondGraphValue, period, shown };
  });

  useEffect(() => {
    if (!canvas.current) return undefined;
    const built = buildChart(canvas.current, colour, secondColour, maxValue);
    chart.current = built;
    return () => {
      built.destroy();
      if (chart.current === built) chart.current = null;
    };
  }, [colour, secondColour, maxValue]);

  // Whether the graph's box is within its scrolled area (a sidebar entry below the fold is not),
  // and whether a step was skipped since the last draw.
  const onScreen = useRef(true);
  const stale = useRef(false);
  const drawIfStale = useCallback(() => {
    if (!stale.current || !latest.current.shown || !onScreen.current) return;
    stale.current = false;
    chart.current?.update('none');
  }, []);
  useEffect(() => {
    const el = box.current;
    if (!el || typeof IntersectionObserver === 'undefined') return undefined;
    const observer = new IntersectionObserver((entries) => {
      onScreen.current = entries[entries.length - 1].isIntersecting;
      drawIfStale();
    });
    observer.observe(el);
    return () => observer.disconnect();
  }, [drawIfStale]);

  // The tick of the graph's last step: a clock that jumped several ticks (a window shown again)
  // gets a label for each.
  const lastTick = useRef(clock.tick);

  // One step of the graph: the labels up to the clock's current tick and the last samples.
  const step = useCallback(() => {
    const c = chart.current;
    if (!c) return;
    const now = latest.current;
    c.data.labels = labelsThrough(c.data.labels ?? [], lastTick.current, clock.tick, now.period);
    lastTick.current = clock.tick;
    c.data.datasets[0].data = lastOf(now.firstGraphValue, SHORT_HISTORY);
    c.data.datasets[1].data = lastOf(now.secondGraphValue, SHORT_HISTORY);
    // A graph in a hidden view or scrolled out of sight is not drawn; it is drawn when it comes
    // into sight.
    if (now.shown && onScreen.current) {
      c.update('none');
      stale.current = false;
    } else {
      stale.current = true;
    }
    // What the graph shows, also as text: for assistive tools and for tests.
    if (box.current) {
      box.current.dataset.labels = c.data.labels.join(' ');
      box.current.dataset.first = c.data.datasets[0].data.join(' ');
      box.current.dataset.second = c.data.datasets[1].data.join(' ');
    }
  }, [clock]);

  useEffect(() => clock.subscribe(step), [clock, step]);
  // A step when the graph is created and when the period changes, for the same tick.
  useEffect(step, [step, period]);

  // Shown again: draw what the ticks gathered meanwhile.
  useEffect(() => {
    if (shown) drawIfStale();
  }, [shown, drawIfStale]);

  return (
    <div ref={box} data-graph style={{ position: 'relative', height, width }}>
      <canvas ref={canvas} />
    </div>
  );
}
