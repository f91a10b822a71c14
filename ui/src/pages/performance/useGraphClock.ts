import { useEffect, useState } from 'react';
import { timerDelay } from '../../shell/usePolling';

/**
 * A graph clock: its tick is 0 when its owner is created and one more every period. The graphs
 * that follow it subscribe and redraw themselves on each tick; the clock is not React state, so
 * a tick redraws the graphs only, not the views around them.
 */
export interface GraphClock {
  readonly tick: number;
  /** Calls `listener` after each tick; gives back the function that stops it. */
  subscribe(listener: () => void): () => void;
}

/** A clock that ticks only when told to: the timer of `useGraphClock` drives it (and tests do). */
export interface DrivenClock extends GraphClock {
  advance(): void;
}

export function createGraphClock(): DrivenClock {
  const listeners = new Set<() => void>();
  const clock = {
    tick: 0,
    subscribe(listener: () => void) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
    advance() {
      clock.tick += 1;
      for (const listener of [...listeners]) listener();
    },
  };
  return clock;
}

/**
 * The clock of the calling element, ticking every `period` milliseconds while the element is
 * shown. A new period restarts the timer and the count goes on.
 */
export function useGraphClock(period: number): GraphClock {
  const [clock] = useState(createGraphClock);
  useEffect(() => {
    const timer = setInterval(() => clock.advance(), timerDelay(period));
    return () => clearInterval(timer);
  }, [clock, period]);
  return clock;
}
