import { useState } from 'react';
import { usePolling } from '../../../shell/usePolling';
import { afterAnswer, isGoneError, type DetailsState } from './detailsFormat';

/**
 * The details of process `pid` that started at `start` (null: whichever holds the pid), asked for at once and then `period` milliseconds (the table's
 * period) after each answer until the process has ended: one ask at a time, so a slow answer
 * (over ssh) can never come after a newer one and overwrite it. Answers that come after the panel closed or moved
 * to another process are dropped; failures other than "No process found" are logged and the
 * last details stay.
 */
export function useProcessDetails(pid: string, start: number | null, period: number): DetailsState {
  const [state, setState] = useState<DetailsState>({ pid, details: null, ended: false });
  const current = state.pid === pid ? state : { pid, details: null, ended: false };
  if (current !== state) setState(current);

  const update = (answer: Parameters<typeof afterAnswer>[1]) =>
    setState((s) => (s.pid === pid ? afterAnswer(s, answer) : s));
  usePolling('get_process_details', period, (details) => update({ ok: true, details }), {
    args: { pid, start_ticks: start },
    schedule: 'after answer',
    stopped: current.ended,
    errorText: null,
    onError: (error) => {
      if (isGoneError(error, pid)) update({ ok: false, error });
      else console.error('Error fetching data:', error);
    },
  });

  return current;
}
