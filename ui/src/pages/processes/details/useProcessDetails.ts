import { useEffect, useState } from 'react';
import { callCommand } from '../../../shell/callCommand';
import { timerDelay } from '../../../shell/usePolling';
import { afterAnswer, isGoneError, type DetailsState } from './detailsFormat';

/**
 * The details of process `pid`, asked for at once and then every `period` milliseconds (the
 * table's period) until the process has ended. Answers that come after the panel closed or moved
 * to another process are dropped; failures other than "No process found" are logged and the
 * last details stay.
 */
export function useProcessDetails(pid: string, period: number): DetailsState {
  const [state, setState] = useState<DetailsState>({ pid, details: null, ended: false });
  const current = state.pid === pid ? state : { pid, details: null, ended: false };
  if (current !== state) setState(current);
  const ended = current.ended;

  useEffect(() => {
    if (ended) return;
    let alive = true;
    const update = (answer: Parameters<typeof afterAnswer>[1]) =>
      setState((s) => (s.pid === pid ? afterAnswer(s, answer) : s));
    const call = () => {
      callCommand('get_process_details', { pid }).then(
        (details) => {
          if (alive) update({ ok: true, details });
        },
        (error: unknown) => {
          if (!alive) return;
          if (isGoneError(error, pid)) update({ ok: false, error });
          else console.error('Error fetching data:', error);
        },
      );
    };
    call();
    const timer = setInterval(call, timerDelay(period));
    return () => {
      alive = false;
      clearInterval(timer);
    };
  }, [pid, period, ended]);

  return current;
}
