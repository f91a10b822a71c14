// The page's own store: one per shown page, so leaving the page drops every history and
// showing it again starts from the start values. Elements read single fields of it.
import { createContext, useContext } from 'react';
import { useFollowingClock, type GraphClock } from './useGraphClock';
import { useStore } from 'zustand';
import { createStore, type StoreApi } from 'zustand/vanilla';
import type { PerformanceConfig } from '../../contract';
import { initialState, type PerformanceState } from './state';

export type PerformanceStore = StoreApi<PerformanceState>;

export function createPerformanceStore(): PerformanceStore {
  return createStore<PerformanceState>()(() => initialState());
}

/** Feeds one answer (or a failure, as `undefined`) through a pure state step. */
export function applyAnswer<A>(
  store: PerformanceStore,
  step: (s: PerformanceState, answer: A) => PerformanceState,
  answer: A,
): void {
  store.setState((s) => step(s, answer), true);
}

export const PerformanceStoreContext = createContext<PerformanceStore | null>(null);

/** One field (or a value derived from fields) of the page's store. */
export function usePerformance<T>(select: (s: PerformanceState) => T): T {
  const store = useContext(PerformanceStoreContext);
  if (!store) throw new Error('usePerformance outside the performance page');
  return useStore(store, select);
}

/**
 * Whether the graphs below are on screen: false inside a detail view that is not selected. A
 * hidden graph keeps its labels and data current but draws nothing until it is shown.
 */
export const GraphShownContext = createContext(true);

/** The performance settings, read once by the page and shared by all its elements. */
export const PerformanceSettingsContext = createContext<PerformanceConfig | null>(null);

export function usePerformanceSettings(): PerformanceConfig {
  const config = useContext(PerformanceSettingsContext);
  if (!config) throw new Error('usePerformanceSettings outside the performance page');
  return config;
}

/** The page's one timer, at its update period, which every graph clock of the page follows. */
export const PageBeatContext = createContext<GraphClock | null>(null);

/** A graph clock of its own for the calling element (a view, the sidebar), on the page's beat. */
export function useViewClock(): GraphClock {
  const beat = useContext(PageBeatContext);
  if (!beat) throw new Error('useViewClock outside the performance page');
  return useFollowingClock(beat);
}
