import styled from 'styled-components';

// The table's colours come in as CSS variables set on the table element, so that one
// style sheet serves every colour setting and no style is generated per cell.
//   --head-bg --head-fg --head-hover-bg --head-line-fg
//   --body-bg --body-fg --body-hover-bg --selected-bg

/**
 * The kill bar: 4% of the window's height, but never lower than its button (about 23 pixels)
 * with the bar's padding, which a window under 800 pixels high would give.
 */
const KILL_BAR_HEIGHT = 'max(4vh, 32px)';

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
    top: 0;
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
  &:hover {
    background: ${(p) => p.$hoverBg};
  }
`;
