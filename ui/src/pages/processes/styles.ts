import styled from 'styled-components';
import { FOCUS_RING, focusRing } from '../../shell/focus';

// The table's colours come in as CSS variables set on the table element, so that one
// style sheet serves every colour setting and no style is generated per cell.
//   --head-bg --head-fg --head-hover-bg --head-line-fg
//   --body-bg --body-fg --body-hover-bg --selected-bg

/**
 * The kill bar: 4% of the window's height, but never lower than its button (about 23 pixels)
 * with the bar's padding, which a window under 800 pixels high would give.
 */
const KILL_BAR_HEIGHT = 'max(4vh, 32px)';

/** The height of the bar with the list and tree switch, above the table's header. */
export const VIEW_BAR_HEIGHT = 28;

/** How far each level of the tree is indented, and the room of the open/close arrow. */
export const TREE_INDENT = 14;
export const TWISTY_WIDTH = 16;

/** The page: a vertically scrolling area the size of the content area. */
export const PageArea = styled.div<{ $killBar: boolean }>`
  width: 100%;
  height: 100%;
  overflow-x: auto;
  overflow-y: auto;
  background: #1e1e1e;
  color: #ffffff;
  /* Keeps the last rows reachable above the kill bar. */
  padding-bottom: ${(p) => (p.$killBar ? KILL_BAR_HEIGHT : '0')};
`;

// The cell borders are drawn collapsed, one line between two cells, but with the separate
// border model: each cell draws its right and bottom line (the first column and the header its
// left and top line too). With the collapsed model the browser paints the body's text over the
// sticky header, and the header's lines would stay behind when it sticks.
export const Table = styled.table`
  width: 100%;
  border-collapse: separate;
  border-spacing: 0;

  th {
    position: sticky;
    top: ${VIEW_BAR_HEIGHT}px;
    z-index: 1;
    background: var(--head-bg);
    color: var(--head-fg);
    text-align: left;
    font-weight: bold;
    padding: 8px;
    border: 0 solid #2d2d2d;
    border-width: 1px 1px 1px 0;
    cursor: pointer;
    white-space: nowrap;
    vertical-align: bottom;
  }
  th:hover {
    background: var(--head-hover-bg);
  }
  th:focus {
    outline: none;
  }
  th:focus-visible {
    outline: ${FOCUS_RING};
    outline-offset: -3px;
  }
  th .head {
    display: flex;
    align-items: center;
  }
  th .block {
    max-width: 140px;
    min-width: 0;
  }
  th .line,
  th .label,
  td > div {
    overflow: hidden;
    text-overflow: ellipsis;
    white-space: nowrap;
  }
  th .line {
    font-size: 0.8em;
    color: var(--head-line-fg);
  }
  th .label {
    margin-top: 2px;
  }
  th .arrow {
    flex: none;
    margin-left: 4px;
  }

  td {
    background: var(--body-bg);
    color: var(--body-fg);
    padding: 8px;
    border: 0 solid #333;
    border-width: 0 1px 1px 0;
    white-space: nowrap;
  }
  th:first-child,
  td:first-child {
    border-left-width: 1px;
  }
  td > div {
    max-width: 140px;
  }
  tr.row {
    cursor: default;
  }
  tr.row > td:not(.shaded):hover {
    background: var(--body-hover-bg);
  }
  tr.row.selected {
    background: var(--selected-bg);
  }
  tr.row.selected > td,
  tr.row.selected > td:hover {
    background: transparent;
    color: var(--body-fg);
  }

  /* In the tree the name cell holds the indent, the arrow and the text, which alone is cut. */
  td > div.tree {
    display: flex;
    align-items: center;
    max-width: none;
    overflow: visible;
  }
  td > div.tree > .text {
    max-width: 140px;
    overflow: hidden;
    text-overflow: ellipsis;
    white-space: nowrap;
  }
  .twisty {
    flex: none;
    width: ${TWISTY_WIDTH}px;
    /* No taller than the text, so a tree row is as high as a list row. */
    height: 1em;
    display: inline-flex;
    align-items: center;
    justify-content: center;
    padding: 0;
    border: none;
    background: transparent;
    color: inherit;
    cursor: pointer;
  }
  .twisty.leaf {
    cursor: default;
  }
  /* The Apps view's group rows: an app's icon before its name, the number of processes after
     it, both no taller than the text so the row stays as high as the others. */
  tr.row.group > td {
    font-weight: 600;
  }
  .app-icon {
    flex: none;
    width: 1.25em;
    height: 1.25em;
    margin-right: 6px;
    object-fit: contain;
  }
  .count {
    flex: none;
    margin-left: 6px;
    padding: 0 6px;
    border-radius: 8px;
    font-size: 0.85em;
    line-height: 1.25;
    font-weight: normal;
    background: color-mix(in srgb, var(--body-fg) 15%, transparent);
  }
  /* The arrow, a triangle of borders: pointing right on a closed node, down on an open one. A
     class flips it, so a row that shows another node redraws no icon. */
  .caret {
    width: 0;
    height: 0;
    border-style: solid;
    border-color: transparent transparent transparent currentColor;
    border-width: 4.5px 0 4.5px 6px;
  }
  .caret.open {
    border-color: currentColor transparent transparent transparent;
    border-width: 6px 4.5px 0 4.5px;
  }
  /* An ancestor shown under a filter only to place a match: drawn fainter than the matches. A
     see-through colour rather than opacity, which would paint each cell in a layer of its own. */
  tr.row.context > td > div {
    color: color-mix(in srgb, var(--body-fg) 55%, transparent);
  }

  /* The keyboard's place: a ring around the table while it has the focus and no row is
     selected, and around the selected row once the keys move it. */
  &:focus {
    outline: none;
  }
  &:focus-visible:not([data-selection]),
  &[data-keys]:focus:not([data-selection]) {
    outline: ${FOCUS_RING};
    outline-offset: -2px;
  }
  &:focus-visible tr.row.selected > td,
  &[data-keys]:focus tr.row.selected > td {
    box-shadow:
      inset 0 2px 0 #4c9ffe,
      inset 0 -2px 0 #4c9ffe;
  }
  &:focus-visible tr.row.selected > td:first-child,
  &[data-keys]:focus tr.row.selected > td:first-child {
    box-shadow:
      inset 2px 0 0 #4c9ffe,
      inset 0 2px 0 #4c9ffe,
      inset 0 -2px 0 #4c9ffe;
  }
  &:focus-visible tr.row.selected > td:last-child,
  &[data-keys]:focus tr.row.selected > td:last-child {
    box-shadow:
      inset -2px 0 0 #4c9ffe,
      inset 0 2px 0 #4c9ffe,
      inset 0 -2px 0 #4c9ffe;
  }

  /* The hidden row that holds each column's longest text: no height, only width. */
  tr.sizer > td {
    padding-top: 0;
    padding-bottom: 0;
    border-bottom-width: 0;
  }
  tr.sizer > td > div {
    height: 0;
    visibility: hidden;
  }
  tr.spacer > td {
    padding: 0;
    border: 0;
    background: transparent;
  }
`;

/** The bar with the list and tree switch: it stays at the top while the rows scroll. */
export const ViewBarArea = styled.div`
  position: sticky;
  top: 0;
  left: 0;
  z-index: 2;
  height: ${VIEW_BAR_HEIGHT}px;
  display: flex;
  align-items: center;
  gap: 6px;
  padding: 0 8px;
  background: #1e1e1e;
  font-size: 12px;
`;

export const ViewButton = styled.button<{ $bg: string; $fg: string; $on: boolean }>`
  border: none;
  border-radius: 4px;
  padding: 3px 9px;
  font-size: 12px;
  cursor: pointer;
  background: ${(p) => (p.$on ? p.$bg : 'transparent')};
  color: ${(p) => (p.$on ? p.$fg : '#cccccc')};
  &:hover {
    background: ${(p) => p.$bg};
    color: ${(p) => p.$fg};
  }
  ${focusRing}
`;

/** The bar along the bottom edge of the window while a row is selected. */
export const KillBarArea = styled.div`
  position: fixed;
  left: 0;
  bottom: 0;
  width: 100%;
  height: ${KILL_BAR_HEIGHT};
  padding: 4px;
  display: flex;
  justify-content: flex-end;
  align-items: center;
  z-index: 2;
`;

export const KillButton = styled.button<{ $bg: string; $fg: string; $hoverBg: string }>`
  background: ${(p) => p.$bg};
  color: ${(p) => p.$fg};
  border: none;
  padding: 4px 10px;
  font-size: 12px;
  border-radius: 5px;
  cursor: pointer;
  display: flex;
  min-width: 0;
  max-width: 100%;
  /* The action and the pid keep their spaces and never shrink; the name gives way. */
  span {
    flex: none;
    white-space: pre;
  }
  span[data-role='kill-name'] {
    flex: 0 1 auto;
    min-width: 0;
    max-width: 36ch;
    overflow: hidden;
    white-space: nowrap;
    text-overflow: ellipsis;
  }
  &:hover:enabled {
    background: ${(p) => p.$hoverBg};
  }
  &:disabled {
    cursor: default;
    opacity: 0.5;
  }
`;
