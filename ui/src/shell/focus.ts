// The ring every control shows while it has the keyboard focus: light enough to stand out on
// the dark pages and the navigation bar, dark enough for the light process table.
export const FOCUS_RING = '2px solid #4c9ffe';

/** The focus ring as a style block, for controls drawn by the page. */
export const focusRing = `
  &:focus-visible {
    outline: ${FOCUS_RING};
    outline-offset: 2px;
  }
`;
