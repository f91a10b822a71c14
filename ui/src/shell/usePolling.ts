import { useEffect, useRef } from 'react';
import { callCommand } from './callCommand';
import type { CommandAnswer, NoArgsCommand } from './commands';

export interface PollingOptions {
  /** The console text logged with the error when a call fails (default "Error fetching data:"). */
  errorText?: string;
  /** Called with the error value after it is logged, for pages that react to failures. */
  onError?: (error: unknown) => void;
}

// A period below this would queue calls faster than the native side can answer them (a settings
// file may hold 0): such periods are raised to it.
export const MIN_POLL_PERIOD_MS = 100;

// The longest delay a page timer takes: a longer one wraps around and fires almost at once.
export const MAX_TIMER_MS = 2147483647;

/** The delay a timer is armed with for `period`: raised to the lowest and cut to the longest. */
export function timerDelay(period: number): number {
  if (!Number.isFinite(period)) return period > 0 ? MAX_TIMER_MS : MIN_POLL_PERIOD_MS;
  return Math.min(Math.max(period, MIN_POLL_PERIOD_MS), MAX_TIMER_MS);
}

/**
 * The polling rule: calls `command` at once and then every `period` milliseconds while the
 * calling element is shown. A new period stops the timer, calls at once and starts a new timer.
 * A call is made on every tick even while earlier ones are unanswered; answers are handed to
 * `onData` in the order they arrive, and answers that arrive after the element is gone (or after
 * the command or period changed) are dropped. Failures are logged and the previous data is kept.
 */
export function usePolling<K extends NoArgsCommand>(
  command: K,
  period: number,
  onData: (data: CommandAnswer<K>) => void,
  options: PollingOptions = {},
): void {
  // The latest callbacks, so that a new closure on every draw does not restart the timer.
  const latest = useRef({ onData, options });
  useEffect(() => {
    latest.current = { onData, options };
  });

  useEffect(() => {
    let alive = true;
    const call = () => {
      callCommand(command).then(
        (data) => {
          if (alive) latest.current.onData(data);
        },
        (error: unknown) => {
          if (!alive) return;
          const { errorText = 'Error fetching data:', onError } = latest.current.options;
          console.error(errorText, error);
          onError?.(error);
        },
      );
    };
    call();
    const timer = setInterval(call, timerDelay(period));
    return () => {
      alive = false;
      clearInterval(timer);
    };
  }, [command, period]);
}
