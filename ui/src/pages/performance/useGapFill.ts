import { useEffect, useState } from 'react';
import { callCommand } from '../../shell/callCommand';
import { useWindowHidden } from '../../shell/windowSight';
import { timerDelay } from '../../shell/usePolling';
import { gapSeries, gapSeriesNames, resample, withGap, type Gap, type GapSeries } from './gap';
import { DISK_HISTORY } from './history';
import { applyAnswer, type PerformanceStore } from './store';
import { missedTicks } from './useGraphClock';

// The recorded values of `series` at the `count` instants `step` apart that end at `to`; a
// history that cannot answer leaves them all gaps.
async function recordedGap(series: GapSeries, to: number, step: number, count: number) {
  const values = new Map<string, number[]>();
  const from = to - count * step;
  if (count <= 0) return { count: 0, values };
  try {
    const span = await callCommand('get_history_span');
    const recorded = new Set(Array.isArray(span?.series) ? span.series : []);
    const ask = gapSeriesNames(series).filter((name) => recorded.has(name));
    if (ask.length === 0) return { count, values };
    const answer = await callCommand('get_history', { series: ask, from, to, points: count });
    // Two missed recorder samples in a row are a gap, as on the past graphs.
    const reach = 2.5 * Math.max(step, span.period_ms);
    for (const s of answer) values.set(s.name, resample(s.points, from, step, count, reach));
  } catch (error) {
    console.error('Error fetching the history of the hidden time:', error);
  }
  return { count, values };
}

/**
 * Whether the page's polls must wait: from the moment a hidden window is shown again until the
 * histories hold the samples missed meanwhile, from the recorded history (at most as many as a
 * history keeps). The polls then start over, so their samples follow the filled-in ones.
 */
export function useGapFill(store: PerformanceStore, period: number): boolean {
  const hidden = useWindowHidden();
  const [hiddenSince, setHiddenSince] = useState<number | null>(null);
  useEffect(() => {
    if (hidden) setHiddenSince((since) => since ?? Date.now());
  }, [hidden]);

  const filling = !hidden && hiddenSince !== null;
  useEffect(() => {
    if (!filling || hiddenSince === null) return undefined;
    let current = true;
    const shownAt = Date.now();
    const step = timerDelay(period);
    const count = Math.min(missedTicks(shownAt - hiddenSince, period), DISK_HISTORY);
    // The instants of the missed ticks: one period after another from the moment it was hidden.
    const to = hiddenSince + missedTicks(shownAt - hiddenSince, period) * step;
    const series = gapSeries(store.getState());
    void recordedGap(series, to, step, count).then((gap: Gap) => {
      if (!current) return;
      applyAnswer(store, (s, g: Gap) => withGap(s, series, g), gap);
      setHiddenSince(null);
    });
    return () => {
      current = false;
    };
  }, [filling, hiddenSince, period, store]);
  return filling;
}
