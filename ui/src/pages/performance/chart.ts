// The live graphs' drawing: a line graph of one or two series drawn straight on a 2D canvas.
// Each redraw is one pass over a few dozen canvas calls (the grid in one path, each series'
// area and line in one path each, the axis labels), where a general charting library resolved
// its options and laid its scales out again on every update. Only what the live graphs show is
// drawn: a vertical axis from zero with round steps, the clock's labels under the plot (some
// skipped where they would crowd), the smoothed lines over their shaded areas, and the values of
// the column under the pointer.
import { areaColour } from './format';
import { finiteRuns, plotLayout, smoothPath, type Plot } from './chartLayout';

export interface LineChart {
  data: { labels: string[]; datasets: [{ data: number[] }, { data: number[] }] };
  /** Draws the current labels and data (the mode is accepted for the callers' sake). */
  update(mode?: 'none'): void;
  /** Stops following the canvas's size and the pointer. */
  destroy(): void;
}

const FONT = "12px 'Helvetica Neue', Helvetica, Arial, sans-serif";
const TEXT = '#666';
const GRID = 'rgba(0, 0, 0, 0.1)';
const TOOLTIP = '#000000b3';

/** A new, empty line chart on `canvas` with the primary and secondary colours and an optional top. */
export function buildChart(
  canvas: HTMLCanvasElement,
  colour: string,
  secondColour: string,
  maxValue: number | undefined,
): LineChart {
  const colours = [colour, secondColour];
  const fills = colours.map(areaColour);
  const context = canvas.getContext('2d');
  // The column under the pointer, or null.
  let hovered: number | null = null;
  let plot: Plot | null = null;
  let drawnOnce = false;

  const chart: LineChart = {
    data: { labels: [], datasets: [{ data: [] }, { data: [] }] },
    update: () => {
      drawnOnce = true;
      draw();
    },
    destroy: () => {
      resize?.disconnect();
      canvas.removeEventListener('pointermove', onMove);
      canvas.removeEventListener('pointerleave', onLeave);
    },
  };

  // The canvas takes its box's size, in device pixels. False when it has none (hidden).
  function fitCanvas(): boolean {
    const box = canvas.parentElement ?? canvas;
    const width = box.clientWidth;
    const height = box.clientHeight;
    if (width <= 0 || height <= 0) return false;
    const ratio = window.devicePixelRatio || 1;
    const w = Math.round(width * ratio);
    const h = Math.round(height * ratio);
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;
      canvas.height = h;
      canvas.style.width = `${width}px`;
      canvas.style.height = `${height}px`;
    }
    context?.setTransform(ratio, 0, 0, ratio, 0, 0);
    return true;
  }

  // The widths of the labels, which mostly repeat from one draw to the next.
  const widths = new Map<string, number>();
  function measure(text: string): number {
    let width = widths.get(text);
    if (width === undefined) {
      if (widths.size > 200) widths.clear();
      width = context?.measureText(text).width ?? 0;
      widths.set(text, width);
    }
    return width;
  }

  function draw(): void {
    if (!context || !fitCanvas()) return;
    const { labels, datasets } = chart.data;
    const width = canvas.width / (window.devicePixelRatio || 1);
    const height = canvas.height / (window.devicePixelRatio || 1);
    context.clearRect(0, 0, width, height);
    context.font = FONT;
    const series = datasets.map((d) => d.data);
    plot = plotLayout(width, height, labels, series, maxValue, measure);
    const p = plot;

    // The grid: a line per value step across the plot, a line per shown label down it, and the
    // short marks beside the labels.
    context.beginPath();
    for (const tick of p.yTicks) {
      const y = Math.round(p.y(tick.value)) + 0.5;
      context.moveTo(p.left - 8, y);
      context.lineTo(p.right, y);
    }
    for (const i of p.xShown) {
      const x = Math.round(p.x(i)) + 0.5;
      context.moveTo(x, p.top);
      context.lineTo(x, p.bottom + 8);
    }
    context.strokeStyle = GRID;
    context.lineWidth = 1;
    context.stroke();

    context.fillStyle = TEXT;
    context.textAlign = 'right';
    context.textBaseline = 'middle';
    for (const tick of p.yTicks) context.fillText(tick.text, p.left - 11, p.y(tick.value));
    context.textAlign = 'center';
    context.textBaseline = 'top';
    for (const i of p.xShown) context.fillText(labels[i], p.x(i), p.bottom + 11);

    // Each series: its area down to zero, then its line over it.
    context.save();
    context.beginPath();
    context.rect(p.left, p.top, p.right - p.left, p.bottom - p.top);
    context.clip();
    // A missing sample (NaN: the window was hidden and nothing was recorded) breaks the line.
    series.forEach((values, s) => {
      for (const run of finiteRuns(values)) {
        const points = run.map(({ i, v }) => ({ x: p.x(i), y: p.y(v) }));
        context.beginPath();
        smoothPath(context, points, p.top, p.bottom);
        context.lineTo(points[points.length - 1].x, p.y(0));
        context.lineTo(points[0].x, p.y(0));
        context.closePath();
        context.fillStyle = fills[s];
        context.fill();
        context.beginPath();
        smoothPath(context, points, p.top, p.bottom);
        context.strokeStyle = colours[s];
        context.lineWidth = 3;
        context.stroke();
      }
    });
    context.restore();
    if (hovered !== null) drawTooltip(context, p, hovered);
  }

  function drawTooltip(c: CanvasRenderingContext2D, p: Plot, index: number): void {
    const { labels, datasets } = chart.data;
    const rows = datasets
      .map((d, s) => ({ value: d.data[index], colour: colours[s] }))
      .filter((r) => r.value !== undefined && Number.isFinite(r.value));
    if (rows.length === 0) return;
    const title = labels[index] ?? '';
    const lines = rows.map((r) => r.value.toLocaleString('en-US'));
    c.font = `bold ${FONT}`;
    const titleWidth = c.measureText(title).width;
    c.font = FONT;
    const textWidth = Math.max(titleWidth, ...lines.map((l) => c.measureText(l).width + 16));
    const boxWidth = textWidth + 12;
    const boxHeight = 12 + 16 * (lines.length + 1);
    const x = p.x(index);
    const left = x + boxWidth + 10 > p.right ? x - boxWidth - 10 : x + 10;
    const top = Math.max(p.top, (p.top + p.bottom) / 2 - boxHeight / 2);
    c.fillStyle = TOOLTIP;
    c.beginPath();
    c.roundRect(left, top, boxWidth, boxHeight, 6);
    c.fill();
    c.textAlign = 'left';
    c.textBaseline = 'top';
    c.fillStyle = '#fff';
    c.font = `bold ${FONT}`;
    c.fillText(title, left + 6, top + 6);
    c.font = FONT;
    lines.forEach((line, i) => {
      const y = top + 6 + 16 * (i + 1);
      c.fillStyle = rows[i].colour;
      c.fillRect(left + 6, y + 1, 10, 10);
      c.fillStyle = '#fff';
      c.fillText(line, left + 22, y);
    });
  }

  // The column nearest the pointer, while it is over the plot.
  function onMove(event: PointerEvent): void {
    if (!plot) return;
    const rect = canvas.getBoundingClientRect();
    const index = plot.indexAt(event.clientX - rect.left);
    if (index !== hovered) {
      hovered = index;
      draw();
    }
  }
  function onLeave(): void {
    if (hovered === null) return;
    hovered = null;
    draw();
  }
  canvas.addEventListener('pointermove', onMove);
  canvas.addEventListener('pointerleave', onLeave);

  // A new size is drawn again, once the graph has been drawn at all (a hidden graph has no size
  // and draws nothing).
  const resize =
    typeof ResizeObserver === 'undefined'
      ? null
      : new ResizeObserver(() => {
          if (drawnOnce) draw();
        });
  resize?.observe(canvas.parentElement ?? canvas);
  return chart;
}
