import { act, cleanup, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { setWindowHidden } from '../../shell/testing/fakeWindow';
import { useGraphClock } from './useGraphClock';

beforeEach(() => void vi.useFakeTimers());
afterEach(() => {
  cleanup();
  delete window.__quorvane_window_hidden;
  vi.useRealTimers();
});

it('stops ticking in a hidden window and, shown again, moves on by the ticks it missed at once', () => {
  const { result } = renderHook(() => useGraphClock(1000));
  const clock = result.current;
  const steps: number[] = [];
  clock.subscribe(() => steps.push(clock.tick));
  act(() => void vi.advanceTimersByTime(2000));
  expect(steps).toEqual([1, 2]);
  setWindowHidden(true);
  act(() => void vi.advanceTimersByTime(5500));
  expect(steps).toEqual([1, 2]);
  setWindowHidden(false);
  // One step for the five missed ticks, then one a period.
  expect(steps).toEqual([1, 2, 7]);
  act(() => void vi.advanceTimersByTime(1000));
  expect(steps).toEqual([1, 2, 7, 8]);
});
