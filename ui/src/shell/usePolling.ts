import { useEffect, useRef } from 'react';
import { callCommand } from './callCommand';
import type {
  ArgsCommand,
  CommandAnswer,
  CommandArgs,
  CommandName,
  NoArgsCommand,
} from './commands';
import { takeEarly } from './earlyCalls';
import { useWindowHidden } from './windowSight';

/**
 * When the next call is made:
 * - 'every period': on every tick of a timer started with the first call, even while earlier
 *   calls are unanswered (answers are handed over in the order they arrive);
 * - 'after answer': one call at a time, the next one `period` after the last answer or failure
 *   has been handled (after the promise `onData` returns, if any, has settled).
 */
export type PollSchedule = 'every period' | 'after answer';

export interface PollingOptions {
  /**
   * The console text logged with the error when a call fails (default "Error fetching data:");
   * null leaves failures to `onError` alone.
   */
  errorText?: string | null;
  /** Called with the error value after it is logged, for pages that react to failures. */
  onError?: (error: unknown) => void;
  /** The stop condition: while it is true nothing is asked; when it turns false, polling starts
   * over with a call at once. */
  stopped?: boolean;
  /** 'every period' by default. */
  schedule?: PollSchedule;
  /** Values besides the command, its arguments and the period whose change starts polling over. */
  restartOn?: readonly (string | number | boolean | null)[];
  /** Called each time polling starts (or starts over), just before the first call. */
  onStart?: () => void;
}

/** The options of command `K`: its arguments are required when it takes some. */
export type PollingOptionsOf<K extends CommandName> = K extends ArgsCommand
  ? PollingOptions & {
      args: CommandArgs<K>;
      /** The arguments of each call, read when it is made (`args` is then only the restart
       * key): for a poll whose arguments vary from call to call without starting over. */
      argsAt?: () => CommandArgs<K>;
    }
  : PollingOptions & { args?: undefined; argsAt?: undefined };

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
 * The polling rule: calls `command` (with `options.args`) at once and then every `period`
 * milliseconds (see `PollSchedule`) while the calling element is shown, the window is not hidden
 * (windowSight.ts) and `options.stopped` is not true. New arguments, a new period, a new
 * `restartOn`, the stop condition turning false or the window being shown again stop the timer,
 * call at once and start a new timer. Answers that arrive after the element is gone (or after
 * polling started over or stopped) are dropped; `signal` tells `onData` when that
 * happened while it was still at work. Failures are logged and the previous data is kept.
 *
 * `period` may be a function: it is read each time a timer is armed, and a new function does not
 * start polling over.
 */
export function usePolling<K extends CommandName>(
  command: K,
  period: number | (() => number),
  onData: (data: CommandAnswer<K>, signal: AbortSignal) => void | Promise<void>,
  ...[options = {} as PollingOptionsOf<K>]: K extends ArgsCommand
    ? [options: PollingOptionsOf<K>]
    : [options?: PollingOptionsOf<K>]
): void {
  // The latest callbacks, so that a new closure on every draw does not restart the timer.
  const latest = useRef({ onData, options, period });
  useEffect(() => {
    latest.current = { onData, options, period };
  });

  // A hidden window asks nothing: nobody sees the answers, and the recorder keeps the history.
  const hidden = useWindowHidden();
  const { schedule = 'every period' } = options;
  const stopped = (options.stopped ?? false) || hidden;
  // Arguments and restart values are compared by their JSON text: a new object with the same
  // values on every draw changes nothing.
  const argsText = options.args === undefined ? undefined : JSON.stringify(options.args);
  const restartText = JSON.stringify(options.restartOn ?? []);
  // A settings record may hold anything as a period (or nothing): only a function is read later.
  const fixedPeriod = typeof period === 'function' ? null : period;

  useEffect(() => {
    if (stopped) return;
    const args = argsText === undefined ? undefined : (JSON.parse(argsText) as object);
    const done = new AbortController();
    const { signal } = done;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const delay = () => {
      const p = latest.current.period;
      return timerDelay(typeof p === 'function' ? p() : p);
    };

    // The first call takes the answer of a call the page sent early at start (earlyCalls.ts).
    let first = args === undefined;
    const call = () => {
      const argsAt = latest.current.options.argsAt as (() => object) | undefined;
      const early = first ? takeEarly(command as NoArgsCommand) : undefined;
      first = false;
      const asked =
        (early as Promise<CommandAnswer<K>> | undefined) ??
        (callCommand as (cmd: K, args?: object) => Promise<CommandAnswer<K>>)(
          command,
          argsAt ? argsAt() : args,
        );
      const handled = asked.then(
        (data) => {
          if (!signal.aborted) return latest.current.onData(data, signal);
        },
        (error: unknown) => {
          if (signal.aborted) return;
          const { errorText = 'Error fetching data:', onError } = latest.current.options;
          if (errorText !== null) console.error(errorText, error);
          onError?.(error);
        },
      );
      if (schedule === 'after answer') {
        void handled.finally(() => {
          if (!signal.aborted) timer = setTimeout(call, delay());
        });
      }
    };

    latest.current.options.onStart?.();
    call();
    const ticker = schedule === 'every period' ? setInterval(call, delay()) : undefined;
    return () => {
      done.abort();
      clearInterval(ticker);
      clearTimeout(timer);
    };
  }, [command, argsText, fixedPeriod, restartText, stopped, schedule]);
}
