// The one place that knows whether the person can see the window. WebKit keeps a page "visible"
// in a minimised or unmapped window, so the program tells the page from the window's own state:
// it sets `window.__quorvane_window_hidden` and dispatches WINDOW_STATE_EVENT on every change and
// after each load. A hidden document (a browser tab in the background) counts as hidden too.
import { useSyncExternalStore } from 'react';

declare global {
  interface Window {
    __quorvane_window_hidden?: boolean;
  }
}

/** The event the program dispatches on `window` after it changes `__quorvane_window_hidden`. */
export const WINDOW_STATE_EVENT = 'quorvane-window-state';

/** Whether the window is hidden now: minimised, unmapped, fully covered, or a hidden document. */
export function windowHidden(): boolean {
  return window.__quorvane_window_hidden === true || document.visibilityState === 'hidden';
}

function subscribe(listener: () => void): () => void {
  window.addEventListener(WINDOW_STATE_EVENT, listener);
  document.addEventListener('visibilitychange', listener);
  return () => {
    window.removeEventListener(WINDOW_STATE_EVENT, listener);
    document.removeEventListener('visibilitychange', listener);
  };
}

/** `windowHidden()`, drawn again when it changes. */
export function useWindowHidden(): boolean {
  return useSyncExternalStore(subscribe, windowHidden);
}
