import { act, cleanup, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { setWindowHidden } from '../../shell/testing/fakeWindow';
import { createGraphClock, useFollowingClock, useGraphClock } from './useGraphClock';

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

it('follows the beat from 0 for a clock made later, by the ticks the beat moved, in its step', () => {
  const beat = createGraphClock();
  const sidebar = renderHook(() => useFollowingClock(beat)).result.current;
  act(() => beat.advance(3));
  // A view made after three beats (a disk that appeared) starts at 0 all the same.
  const disk = renderHook(() => useFollowingClock(beat)).result.current;
  const steps: string[] = [];
  sidebar.subscribe(() => steps.push(`sidebar ${sidebar.tick}`));
  disk.subscribe(() => steps.push(`disk ${disk.tick}`));
  beat.subscribe(() => steps.push('beat done'));
  act(() => beat.advance());
  // A window shown again: the beat jumps by the ticks it missed, and so does every clock, once.
  act(() => beat.advance(5));
  expect(steps).toEqual(['sidebar 4', 'disk 1', 'beat done', 'sidebar 9', 'disk 6', 'beat done']);
});
