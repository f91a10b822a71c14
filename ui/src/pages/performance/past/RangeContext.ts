import { createContext, useContext } from 'react';
import type { RangeKey } from './ranges';

/** The range the performance page shows, shared by every view: Live until the user picks one. */
export interface RangeChoice {
  range: RangeKey;
  setRange: (range: RangeKey) => void;
}

export const RangeContext = createContext<RangeChoice>({ range: 'live', setRange: () => {} });

export function useRange(): RangeChoice {
  return useContext(RangeContext);
}
