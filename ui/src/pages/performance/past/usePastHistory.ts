import { useEffect, useState, type RefObject } from 'react';
import { callCommand } from '../../../shell/callCommand';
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
  const key = wanted?.names.join('\n') ?? '';

  useEffect(() => {
    let alive = true;
    let timer: ReturnType<typeof setTimeout> | undefined;
    setState({ kind: 'loading' });
    const points = pointsFor(box.current?.clientWidth ?? Number.NaN);
    let period = 2000;

    const load = async () => {
      try {
        const span = await callCommand('get_history_span');
        if (!alive) return;
        period = span.period_ms;
        const { from, to } = rangeWindow(range, Date.now());
        const request = historyRequest(span, wanted, { from, to });
        if (!('ask' in request)) {
          setState(request);
          return;
        }
        const answer = await callCommand('get_history', {
          series: request.ask,
          from,
          to,
          points,
        });
        if (alive && wanted) setState(pastState(span, wanted, answer, { from, to, points }));
      } catch (error) {
        if (!alive) return;
        console.error('Error fetching history:', error);
        setState({ kind: 'unavailable', problem: String(error) });
      } finally {
        if (alive) timer = setTimeout(() => void load(), refreshPeriod(range, period, points));
      }
    };
    void load();
    return () => {
      alive = false;
      clearTimeout(timer);
    };
    // The series are named by `key`; a new object with the same names asks for nothing new.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [range, key]);

  return state;
}
