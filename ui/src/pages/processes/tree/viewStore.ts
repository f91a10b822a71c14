import { create } from 'zustand';
import { ALL_EXPANDED, type Expansion } from './tree';

/**
 * How the process table is shown: as a list or as a tree, and which tree nodes are open. It
 * lives as long as the program, outside the page, so leaving the page and coming back keeps it;
 * it is never written to the settings file.
 */
interface ProcessView {
  tree: boolean;
  expansion: Expansion;
  setTree: (tree: boolean) => void;
  setExpansion: (expansion: Expansion) => void;
}

export const useProcessView = create<ProcessView>()((set) => ({
  tree: false,
  expansion: ALL_EXPANDED,
  setTree: (tree) => set({ tree }),
  setExpansion: (expansion) => set({ expansion }),
}));
