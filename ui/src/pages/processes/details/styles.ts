import styled from 'styled-components';
import { FOCUS_RING } from '../../../shell/focus';

// The details panel, in the table's colours (CSS variables set by the page):
//   --menu-bg --menu-fg --panel-head-bg --panel-head-fg

/**
 * The details panel along the right edge of the page: below the navigation bar and the banner of
 * a remote window's connection (its height comes from the shell), above the kill bar when it
 * shows.
 */
export const PanelBox = styled.section<{ $killBar: boolean }>`
  position: fixed;
  top: calc(30px + var(--banner-height, 0px));
  right: 0;
  bottom: ${(p) => (p.$killBar ? 'max(4vh, 32px)' : '0')};
  z-index: 3;
  width: min(360px, 55vw);
  display: flex;
  flex-direction: column;
  background: var(--menu-bg);
  color: var(--menu-fg);
  border-left: 1px solid #555;
  box-shadow: -4px 0 14px rgba(0, 0, 0, 0.4);
  font-size: 13px;

  &:focus-visible {
    outline: ${FOCUS_RING};
    outline-offset: -2px;
  }
  header {
    display: flex;
    align-items: center;
    gap: 8px;
    padding: 8px 10px;
    background: var(--panel-head-bg);
    color: var(--panel-head-fg);
  }
  h2 {
    flex: 1;
    min-width: 0;
    margin: 0;
    font-size: 15px;
    overflow: hidden;
    text-overflow: ellipsis;
    white-space: nowrap;
  }
  header button {
    all: unset;
    display: grid;
    place-items: center;
    width: 24px;
    height: 24px;
    border-radius: 4px;
    cursor: pointer;
  }
  header button:hover {
    background: rgba(255, 255, 255, 0.15);
  }
  header button:focus-visible {
    outline: ${FOCUS_RING};
  }
  .ended {
    margin: 0;
    padding: 8px 10px;
    background: #5a1d1d;
    color: #ffffff;
    font-weight: bold;
  }
  .ended:empty {
    display: none;
  }
  dl {
    margin: 0;
    padding: 6px 10px 12px;
    overflow-y: auto;
  }
  dt {
    margin-top: 8px;
    opacity: 0.75;
    font-size: 12px;
  }
  dd {
    margin: 2px 0 0;
    overflow-wrap: anywhere;
  }
  dd.absent {
    opacity: 0.6;
    font-style: italic;
  }
`;
