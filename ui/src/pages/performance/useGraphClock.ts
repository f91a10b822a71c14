import { useEffect, useRef, useState } from 'react';
import { timerDelay } from '../../shell/usePolling';
import { useWindowHidden } from '../../shell/windowSight';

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
  /** Moves the tick on by `ticks` (one by default) and calls the listeners once. */
  advance(ticks?: number): void;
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
    advance(ticks = 1) {
      clock.tick += ticks;
      for (const listener of [...listeners]) listener();
    },
  };
  return clock;
}

/** The whole periods in `elapsedMs`: the ticks a clock stopped for that long has missed. */
export function missedTicks(elapsedMs: number, period: number): number {
  return Math.max(0, Math.floor(elapsedMs / timerDelay(period)));
}

/**
 * A clock of the calling element's own, started at 0 when the element is created, that ticks
 * with `beat`: as many ticks as the beat moved on, at the same moment. The page's graphs all
 * follow one beat, so that one timer, not one per view, wakes the page each period, and every
 * graph is redrawn in the same task (one frame of the web view's drawing, not one per view).
 */
export function useFollowingClock(beat: GraphClock): GraphClock {
  const [clock] = useState(createGraphClock);
  useEffect(() => {
    let last = beat.tick;
    return beat.subscribe(() => {
      const ticks = beat.tick - last;
      last = beat.tick;
      if (ticks > 0) clock.advance(ticks);
    });
  }, [beat, clock]);
  return clock;
}

/**
 * The clock of the calling element, ticking every `period` milliseconds while the element is
 * shown. A new period restarts the timer and the count goes on. In a hidden window it stops, so
 * nothing is drawn; shown again, it moves on at once by the ticks it missed.
 */
export function useGraphClock(period: number): GraphClock {
  const [clock] = useState(createGraphClock);
  const hidden = useWindowHidden();
  const hiddenAt = useRef<number | null>(null);
  useEffect(() => {
    if (hidden) {
      hiddenAt.current ??= Date.now();
      return undefined;
    }
    if (hiddenAt.current !== null) {
      const missed = missedTicks(Date.now() - hiddenAt.current, period);
      hiddenAt.current = null;
      if (missed > 0) clock.advance(missed);
    }
    const timer = setInterval(() => clock.advance(), timerDelay(period));
    return () => clearInterval(timer);
  }, [clock, period, hidden]);
  return clock;
}
