import styled from 'styled-components';
import { FOCUS_RING } from '../../../shell/focus';

// The row menu, in the table's colours (CSS variables set by the page):
//   --menu-bg --menu-fg --menu-hover-bg --menu-hover-fg

export const MenuBox = styled.div`
  position: fixed;
  z-index: 4;
  min-width: 150px;
  padding: 4px 0;
  background: var(--menu-bg);
  color: var(--menu-fg);
  border: 1px solid #555;
  border-radius: 5px;
  box-shadow: 0 4px 14px rgba(0, 0, 0, 0.5);
  display: flex;
  flex-direction: column;
  max-width: min(360px, 100vw);
  font-size: 13px;

  [data-role='menu-subject'] {
    display: flex;
    padding: 4px 14px 2px;
    opacity: 0.75;
    cursor: default;
    user-select: none;
  }
  [data-role='menu-subject'] span {
    flex: none;
    white-space: pre;
  }
  [data-role='menu-subject'] [data-role='menu-subject-name'] {
    flex: 0 1 auto;
    min-width: 0;
    overflow: hidden;
    white-space: nowrap;
    text-overflow: ellipsis;
  }

  button {
    all: unset;
    box-sizing: border-box;
    padding: 6px 14px;
    cursor: pointer;
    white-space: nowrap;
  }
  button:hover,
  button:focus {
    background: var(--menu-hover-bg);
    color: var(--menu-hover-fg);
  }
  button[aria-disabled='true'] {
    cursor: default;
    opacity: 0.5;
  }
  button:focus-visible {
    outline: ${FOCUS_RING};
    outline-offset: -2px;
  }
  hr {
    border: 0;
    border-top: 1px solid #555;
    margin: 4px 0;
  }
`;
