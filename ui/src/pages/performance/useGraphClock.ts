import { useEffect, useState } from 'react';
import { MIN_POLL_PERIOD_MS } from '../../shell/usePolling';

/**
 * A graph clock: 0 when its owner is created, one more every `period` milliseconds. A new
 * period restarts the timer and the count goes on.
 */
export function useGraphClock(period: number): number {
  const [tick, setTick] = useState(0);
  useEffect(() => {
    const ms = Number.isFinite(period) ? Math.max(period, MIN_POLL_PERIOD_MS) : MIN_POLL_PERIOD_MS;
    const timer = setInterval(() => setTick((n) => n + 1), ms);
    return () => clearInterval(timer);
  }, [period]);
  return tick;
}
