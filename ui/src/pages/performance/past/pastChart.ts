// The Chart.js chart of a past graph: for each series the band from the least to the greatest
// value of every point, and the mean as a line over it; breaks where nothing was recorded. The
// x axis is time (milliseconds) with round local-time ticks; a vertical line marks the moment
// under the pointer and the one picked.
import {
  Chart,
  Filler,
  LinearScale,
  LineController,
  LineElement,
  PointElement,
  type ChartConfiguration,
  type ChartDataset,
  type Plugin,
  type ScriptableContext,
} from 'chart.js';
import { areaColour } from '../format';
import { stretchSpans, type Line } from './points';
import { tickStep, timeTicks } from './ticks';

// Only the Chart.js parts the past graphs use are registered, so the rest stays out of the page.
Chart.register(LineController, LineElement, PointElement, LinearScale, Filler);

type XY = { x: number; y: number | null };
export type PastChart = Chart<'line', XY[], unknown>;

/** The moments the vertical lines stand at, read on every draw. */
export interface Marks {
  pointed: number | null;
  picked: number | null;
}

export interface PastChartOptions {
  colours: readonly string[];
  /** The top of the vertical axis, when fixed. */
  max?: number;
  /** The text of a value on the vertical axis. */
  valueTick: (value: number) => string;
  /** The text of a time on the horizontal axis; `step` is the time between ticks. */
  timeTick: (t: number, step: number) => string;
  /** The pointer moved to time `t` of the graph, or left it (null). */
  onPoint: (t: number | null) => void;
  /** A click at time `t`. */
  onPick: (t: number) => void;
  marks: () => Marks;
}

// Pixels kept between two time labels.
const TICK_SPACE = 90;

// Pixels kept free right of the plot. The newest moments are drawn at its right edge, and the
// view's scrollbar (an overlay in GTK: it takes no room, but catches the pointer over the last
// 20 or so pixels of the view) lies there: without this room the latest moments could be seen
// but not pointed at or clicked.
const SCROLLBAR_ROOM = 24;

function marksPlugin(marks: () => Marks, colour: string): Plugin<'line'> {
  return {
    id: 'qvMarks',
    afterDatasetsDraw(chart) {
      const { ctx, chartArea, scales } = chart;
      const { pointed, picked } = marks();
      const draw = (t: number | null, dash: number[], width: number) => {
        if (t === null) return;
        const x = scales.x.getPixelForValue(t);
        if (x < chartArea.left || x > chartArea.right) return;
        ctx.save();
        ctx.strokeStyle = colour;
        ctx.lineWidth = width;
        ctx.setLineDash(dash);
        ctx.beginPath();
        ctx.moveTo(x, chartArea.top);
        ctx.lineTo(x, chartArea.bottom);
        ctx.stroke();
        ctx.restore();
      };
      draw(picked, [], 2);
      draw(pointed, [4, 4], 1);
    },
  };
}

/** A new, empty past chart on `canvas`. */
export function buildPastChart(canvas: HTMLCanvasElement, options: PastChartOptions): PastChart {
  const at = (chart: Chart, x: number): number | null => {
    const area = chart.chartArea;
    if (x < area.left || x > area.right) return null;
    return chart.scales.x.getValueForPixel(x) ?? null;
  };
  let step = 60_000;
  const config: ChartConfiguration<'line', XY[], unknown> = {
    type: 'line',
    data: { datasets: [] },
    options: {
      responsive: true,
      maintainAspectRatio: false,
      animation: false,
      parsing: false,
      normalized: true,
      spanGaps: false,
      events: ['mousemove', 'mouseout', 'click'],
      layout: { padding: { right: SCROLLBAR_ROOM } },
      onHover: (event, _elements, chart) => {
        options.onPoint(event.type === 'mouseout' || event.x === null ? null : at(chart, event.x));
      },
      onClick: (event, _elements, chart) => {
        const t = event.x === null ? null : at(chart, event.x);
        if (t !== null) options.onPick(t);
      },
      scales: {
        x: {
          type: 'linear',
          afterBuildTicks: (scale) => {
            const { min, max } = scale;
            step = tickStep(min, max, Math.max(2, Math.floor(scale.chart.width / TICK_SPACE)));
            scale.ticks = timeTicks(min, max, step).map((value) => ({ value }));
          },
          ticks: {
            maxRotation: 0,
            autoSkip: false,
            callback: (v) => options.timeTick(Number(v), step),
          },
        },
        y: {
          type: 'linear',
          beginAtZero: true,
          min: 0,
          ...(options.max !== undefined ? { max: options.max } : {}),
          ticks: { callback: (v) => options.valueTick(Number(v)) },
        },
      },
      plugins: { legend: { display: false }, tooltip: { enabled: false } },
    },
    plugins: [marksPlugin(options.marks, '#ffffffb3')],
  };
  return new Chart(canvas, config);
}

// A stretch of line narrower than this many pixels is drawn as dots (a few recorded minutes on a
// month's graph are one or two points a pixel apart), so every bucket that holds samples shows.
const DOT_BELOW_PX = 6;
const DOT_RADIUS = 3;

const xy = (line: Line, pick: 'avg' | 'min' | 'max'): XY[] =>
  line.map((p, i) =>
    p
      ? { x: p.t, y: p[pick] }
      : { x: ((line[i - 1]?.t ?? 0) + (line[i + 1]?.t ?? 0)) / 2, y: null },
  );

/** Draws `lines` (primary first) between `from` and `to`. */
export function showPast(
  chart: PastChart,
  lines: readonly Line[],
  colours: readonly string[],
  from: number,
  to: number,
): void {
  const datasets: ChartDataset<'line', XY[]>[] = [];
  lines.forEach((line, i) => {
    const colour = colours[i % colours.length];
    const spans = stretchSpans(line);
    // Read on each draw, at the chart's width then.
    const dotRadius = (c: ScriptableContext<'line'>) => {
      const { left, right } = c.chart.chartArea ?? { left: 0, right: 0 };
      const span = spans[c.dataIndex];
      if (line[c.dataIndex] === null || span === undefined || !(right > left)) return 0;
      return (span / Math.max(1, to - from)) * (right - left) < DOT_BELOW_PX ? DOT_RADIUS : 0;
    };
    const thin = { pointRadius: 0, borderWidth: 1, tension: 0, borderColor: areaColour(colour) };
    datasets.push(
      { ...thin, data: xy(line, 'max'), fill: false },
      { ...thin, data: xy(line, 'min'), fill: '-1', backgroundColor: areaColour(colour) },
      {
        data: xy(line, 'avg'),
        pointRadius: dotRadius,
        pointHoverRadius: dotRadius,
        pointBackgroundColor: colour,
        pointBorderWidth: 0,
        borderWidth: 2,
        tension: 0,
        borderColor: colour,
        fill: false,
      },
    );
  });
  chart.data.datasets = datasets;
  const x = chart.options.scales?.x;
  if (x) {
    x.min = from;
    x.max = to;
  }
  chart.update('none');
}
