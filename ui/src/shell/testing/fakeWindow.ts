// Unit tests only: tells the page its window was hidden or shown, as the program does (see
// windowSight.ts), inside React's act so that what it changes is drawn when it returns.
import { act } from '@testing-library/react';
import { WINDOW_STATE_EVENT } from '../windowSight';

export function setWindowHidden(hidden: boolean): void {
  act(() => {
    window.__quorvane_window_hidden = hidden;
    window.dispatchEvent(new Event(WINDOW_STATE_EVENT));
  });
}
