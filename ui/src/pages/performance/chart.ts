// Only the Chart.js parts the graphs use are registered, so the rest stays out of the page.
import {
  CategoryScale,
  Chart,
  Filler,
  LinearScale,
  LineController,
  LineElement,
  PointElement,
  Tooltip,
  type ChartConfiguration,
} from 'chart.js';
import { areaColour } from './format';

Chart.register(
  LineController,
  LineElement,
  PointElement,
  CategoryScale,
  LinearScale,
  Filler,
  Tooltip,
);

export type LineChart = Chart<'line', number[], string>;

function series(colour: string) {
  return {
    label: '',
    data: [] as number[],
    borderColor: colour,
    backgroundColor: areaColour(colour),
    fill: 'origin' as const,
    tension: 0.4,
    pointRadius: 0,
  };
}

/** A new, empty line chart on `canvas` with the primary and secondary colours and an optional top. */
export function buildChart(
  canvas: HTMLCanvasElement,
  colour: string,
  secondColour: string,
  maxValue: number | undefined,
): LineChart {
  const config: ChartConfiguration<'line', number[], string> = {
    type: 'line',
    data: { labels: [], datasets: [series(colour), series(secondColour)] },
    options: {
      responsive: true,
      maintainAspectRatio: false,
      animation: false,
      // A tooltip for the sample under the pointer's column, not only on the (invisible) point.
      interaction: { mode: 'index', intersect: false },
      scales: {
        // Labels stay level; where they would crowd (the sidebar's small graphs) some are
        // skipped instead of being tilted over one another.
        x: { type: 'category', ticks: { maxRotation: 0, autoSkipPadding: 12 } },
        y: {
          type: 'linear',
          beginAtZero: true,
          min: 0,
          ...(maxValue !== undefined ? { max: maxValue } : {}),
        },
      },
      plugins: {
        legend: { display: false },
        tooltip: { backgroundColor: '#000000b3' },
      },
    },
  };
  return new Chart(canvas, config);
}
