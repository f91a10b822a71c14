import { create } from 'zustand';

/** A word of the process search that the filter leaves out: where it stands, and why. */
export interface SearchMark {
  /** The word as it stands in the search text, at [start, end). */
  word: string;
  start: number;
  end: number;
  reason: string;
}

export const NO_MARKS: readonly SearchMark[] = [];

/**
 * Values that more than one page element reads, kept for the life of the page (never saved).
 * Read single fields so an element redraws only when its field changes:
 *   const cpu = usePageStore((s) => s.cpu);
 *   const setCpu = usePageStore((s) => s.setCpu);
 */
export interface PageStore {
  cpu: number[];
  memory: number[];
  maxMemory: number;
  gpu: number[];
  wifiDownloadSpeed: number[];
  wifiUploadSpeed: number[];
  ethernetDownloadSpeed: number[];
  ethernetUploadSpeed: number[];
  processSearch: string;
  /**
   * The window shows another machine whose connection is down: the figures on screen are the
   * last ones received, to be read, not acted on.
   */
  connectionDown: boolean;
  /** Set by the processes page, which reads the search; drawn by the search box. */
  processSearchMarks: readonly SearchMark[];
  setCpu: (cpu: number[]) => void;
  setMemory: (memory: number[]) => void;
  setMaxMemory: (maxMemory: number) => void;
  setGpu: (gpu: number[]) => void;
  setWifiSpeed: (download: number[], upload: number[]) => void;
  setEthernetSpeed: (download: number[], upload: number[]) => void;
  setProcessSearch: (text: string) => void;
  setConnectionDown: (down: boolean) => void;
  setProcessSearchMarks: (marks: readonly SearchMark[]) => void;
}

export const usePageStore = create<PageStore>()((set) => ({
  cpu: [],
  memory: [],
  maxMemory: 0,
  gpu: [],
  wifiDownloadSpeed: [],
  wifiUploadSpeed: [],
  ethernetDownloadSpeed: [],
  ethernetUploadSpeed: [],
  processSearch: '',
  connectionDown: false,
  processSearchMarks: NO_MARKS,
  setCpu: (cpu) => set({ cpu }),
  setMemory: (memory) => set({ memory }),
  setMaxMemory: (maxMemory) => set({ maxMemory }),
  setGpu: (gpu) => set({ gpu }),
  setWifiSpeed: (wifiDownloadSpeed, wifiUploadSpeed) => set({ wifiDownloadSpeed, wifiUploadSpeed }),
  setEthernetSpeed: (ethernetDownloadSpeed, ethernetUploadSpeed) =>
    set({ ethernetDownloadSpeed, ethernetUploadSpeed }),
  setProcessSearch: (processSearch) => set({ processSearch }),
  setConnectionDown: (connectionDown) => set({ connectionDown }),
  setProcessSearchMarks: (marks) => set({ processSearchMarks: marks.length ? marks : NO_MARKS }),
}));
