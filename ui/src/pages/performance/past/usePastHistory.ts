import { useRef, useState, type RefObject } from 'react';
import { callCommand } from '../../../shell/callCommand';
import { usePolling } from '../../../shell/usePolling';
import { historyRequest, pastState, type PastState } from './pastState';
import { pointsFor, rangeWindow, refreshPeriod, type PastRange } from './ranges';
import type { ViewSeries } from './series';

/**
 * The recorded series of one view over `range`, asked again as time goes on so the graph's
 * right edge stays at now. `box` is the graph's box: one point is asked for per pixel of its
 * width. A new
 * range or device starts from "loading"; a refresh keeps the last state until it is answered.
 */
export function usePastHistory(
  range: PastRange,
  wanted: ViewSeries | null,
  box: RefObject<HTMLElement | null>,
): PastState {
  const [state, setState] = useState<PastState>({ kind: 'loading' });
  // The series are named by `key`; a new object with the same names asks for nothing new.
  const key = wanted?.names.join('\n') ?? '';
  // Measured when a range or device starts: the points asked for, and the history's sampling
  // period (from its last answered span), which set how often it is asked again.
  const run = useRef({ points: 0, period: 2000 });

  const failed = (error: unknown) => {
    console.error('Error fetching history:', error);
    setState({ kind: 'unavailable', problem: String(error) });
  };

  usePolling(
    'get_history_span',
    () => refreshPeriod(range, run.current.period, run.current.points),
    async (span, signal) => {
      try {
        run.current.period = span.period_ms;
        const { from, to } = rangeWindow(range, Date.now());
        const request = historyRequest(span, wanted, { from, to });
        if (!('ask' in request)) {
          setState(request);
          return;
        }
        const { points } = run.current;
        const answer = await callCommand('get_history', { series: request.ask, from, to, points });
        if (!signal.aborted && wanted)
          setState(pastState(span, wanted, answer, { from, to, points }));
      } catch (error) {
        if (!signal.aborted) failed(error);
      }
    },
    {
      schedule: 'after answer',
      restartOn: [range, key],
      onStart: () => {
        setState({ kind: 'loading' });
        run.current = { points: pointsFor(box.current?.clientWidth ?? Number.NaN), period: 2000 };
      },
      errorText: null,
      onError: failed,
    },
  );

  return state;
}
