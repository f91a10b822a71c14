// Where a live graph's parts go: the plot's box, its value steps, the labels shown under it, and
// the smoothed line through the samples. Pure but for the path, which is drawn on the context
// it is given.

export interface Tick {
  value: number;
  text: string;
}

export interface Plot {
  left: number;
  right: number;
  top: number;
  bottom: number;
  /** The vertical position of a value. */
  y(value: number): number;
  /** The horizontal position of sample (or label) `index`. */
  x(index: number): number;
  yTicks: Tick[];
  /** The indexes of the labels drawn (the others would crowd them). */
  xShown: number[];
  /** The sample nearest a horizontal position, or null outside the plot. */
  indexAt(x: number): number | null;
}

const LINE_HEIGHT = 14.4; // the labels' 12 px font at 1.2 lines
const MAX_TICKS = 11;
const PAD = 4;
const TICK_GAP = 11; // a grid mark of 8 px and 3 px of space before a label
const LABEL_SPACE = 12; // between two labels under the plot

/** The round step (1, 2 or 5 times a power of ten) at or above `range`. */
export function niceNumber(range: number): number {
  if (!(range > 0) || !Number.isFinite(range)) return 1;
  const rounded = Math.round(range);
  const value = Math.abs(range - rounded) <= range / 1000 ? rounded : range;
  const power = Math.pow(10, Math.floor(Math.log10(value)));
  const fraction = value / power;
  const nice = fraction <= 1 ? 1 : fraction <= 2 ? 2 : fraction <= 5 ? 5 : 10;
  return nice * power;
}

/**
 * The value steps of a vertical axis from 0 to `top` (the given top, else the highest sample
 * rounded up to a step) on a plot `height` pixels high: as many round steps as fit a label each
 * (at most 11 marks), the given top itself always the last.
 */
export function valueTicks(height: number, highest: number, top: number | undefined): Tick[] {
  const marks = Math.max(2, Math.min(MAX_TICKS, Math.ceil(height / LINE_HEIGHT)));
  const span = top !== undefined && top > 0 ? top : highest > 0 ? highest : 1;
  const step = niceNumber(span / (marks - 1));
  const end = top !== undefined && top > 0 ? top : Math.ceil(span / step) * step;
  const digits = Math.max(0, -Math.floor(Math.log10(step)));
  const format = new Intl.NumberFormat('en-US', { maximumFractionDigits: digits });
  const ticks: Tick[] = [];
  // Whole steps, computed from their number so that 0.1 + 0.2 does not creep in; a step within
  // half a step of the top would crowd its label and is left out.
  for (let i = 0; i * step < end - step / 2 || (i === 0 && end > 0); i++) {
    const value = Number((i * step).toFixed(digits));
    ticks.push({ value, text: format.format(value) });
  }
  const topFormat = new Intl.NumberFormat('en-US', { maximumFractionDigits: Math.max(digits, 2) });
  ticks.push({ value: end, text: topFormat.format(end) });
  return ticks;
}

/**
 * The labels that fit under a plot `width` pixels wide holding `count` evenly spread columns:
 * every k-th from the first, k the smallest step at which the widest label and its space fit.
 */
export function shownLabels(count: number, width: number, widest: number): number[] {
  if (count <= 0) return [];
  const spacing = count > 1 ? width / (count - 1) : width;
  const every = Math.max(1, Math.ceil((widest + LABEL_SPACE) / Math.max(spacing, 1)));
  const shown: number[] = [];
  for (let i = 0; i < count; i += every) shown.push(i);
  return shown;
}

/** The plot of a graph `width` x `height` pixels with these labels and series. */
export function plotLayout(
  width: number,
  height: number,
  labels: readonly string[],
  series: readonly (readonly number[])[],
  top: number | undefined,
  measure: (text: string) => number,
): Plot {
  const plotTop = PAD + LINE_HEIGHT / 2;
  const bottom = height - PAD - LINE_HEIGHT - TICK_GAP;
  let highest = 0;
  for (const values of series) {
    for (const v of values) if (Number.isFinite(v) && v > highest) highest = v;
  }
  const yTicks = valueTicks(Math.max(0, bottom - plotTop), highest, top);
  const end = yTicks[yTicks.length - 1].value;
  const left = PAD + Math.max(...yTicks.map((t) => measure(t.text))) + TICK_GAP;
  const right = width - PAD - (labels.length > 0 ? measure(labels[labels.length - 1]) / 2 : 0);
  const count = Math.max(labels.length, ...series.map((s) => s.length));
  const spacing = count > 1 ? (right - left) / (count - 1) : 0;
  const widest = Math.max(0, ...labels.map(measure));
  const x = (index: number) => left + index * spacing;
  return {
    left,
    right,
    top: plotTop,
    bottom,
    y: (value: number) =>
      bottom - ((Number.isFinite(value) ? value : 0) / end) * (bottom - plotTop),
    x,
    yTicks,
    xShown: shownLabels(labels.length, right - left, widest),
    indexAt: (px: number) => {
      if (count === 0 || px < left - spacing / 2 || px > right + spacing / 2) return null;
      return spacing > 0 ? Math.min(count - 1, Math.max(0, Math.round((px - left) / spacing))) : 0;
    },
  };
}

interface Point {
  x: number;
  y: number;
}

/**
 * Adds a smooth curve through `points` to the context's path (a cubic spline with the tension
 * 0.4, its control points kept between `top` and `bottom` so that the curve does not overshoot
 * the plot).
 */
export function smoothPath(
  c: Pick<CanvasRenderingContext2D, 'moveTo' | 'lineTo' | 'bezierCurveTo'>,
  points: readonly Point[],
  top: number,
  bottom: number,
): void {
  const tension = 0.4;
  const clampY = (y: number) => Math.min(bottom, Math.max(top, y));
  c.moveTo(points[0].x, points[0].y);
  if (points.length === 2) c.lineTo(points[1].x, points[1].y);
  if (points.length <= 2) return;
  // Each point's two control points, on the line parallel to its neighbours' chord.
  const controls = points.map((p, i) => {
    const prev = points[Math.max(0, i - 1)];
    const next = points[Math.min(points.length - 1, i + 1)];
    const d01 = Math.hypot(p.x - prev.x, p.y - prev.y);
    const d12 = Math.hypot(next.x - p.x, next.y - p.y);
    const total = d01 + d12 || 1;
    const fa = (tension * d01) / total;
    const fb = (tension * d12) / total;
    return {
      before: { x: p.x - fa * (next.x - prev.x), y: clampY(p.y - fa * (next.y - prev.y)) },
      after: { x: p.x + fb * (next.x - prev.x), y: clampY(p.y + fb * (next.y - prev.y)) },
    };
  });
  for (let i = 1; i < points.length; i++) {
    const a = controls[i - 1].after;
    const b = controls[i].before;
    c.bezierCurveTo(a.x, a.y, b.x, b.y, points[i].x, points[i].y);
  }
}

/** The runs of finite samples of `values`, each sample with its index. */
export function finiteRuns(values: readonly number[]): { i: number; v: number }[][] {
  const runs: { i: number; v: number }[][] = [];
  let run: { i: number; v: number }[] = [];
  values.forEach((v, i) => {
    if (Number.isFinite(v)) {
      run.push({ i, v });
    } else if (run.length > 0) {
      runs.push(run);
      run = [];
    }
  });
  if (run.length > 0) runs.push(run);
  return runs;
}
