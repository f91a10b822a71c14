import { create } from 'zustand';
import { ALL_COLLAPSED, ALL_EXPANDED, type Expansion } from './tree';

/** The table's three views: every process, the processes under their parents, or by app. */
export type ViewMode = 'list' | 'tree' | 'apps';

/**
 * How the process table is shown: as a list, a tree or by app, and which nodes of the tree and
 * of the Apps view are open (apps start closed). It lives as long as the program, outside the
 * page, so leaving the page and coming back keeps it; it is never written to the settings file.
 */
interface ProcessView {
  view: ViewMode;
  expansion: Expansion;
  appsExpansion: Expansion;
  setView: (view: ViewMode) => void;
  setExpansion: (expansion: Expansion) => void;
  setAppsExpansion: (expansion: Expansion) => void;
}

export const useProcessView = create<ProcessView>()((set) => ({
  view: 'list',
  expansion: ALL_EXPANDED,
  appsExpansion: ALL_COLLAPSED,
  setView: (view) => set({ view }),
  setExpansion: (expansion) => set({ expansion }),
  setAppsExpansion: (appsExpansion) => set({ appsExpansion }),
}));
