import { createGlobalStyle } from 'styled-components';

// The face is bundled from its npm package (see main.tsx): the page fetches nothing.
export const GlobalStyle = createGlobalStyle`
  * {
    margin: 0;
    padding: 0;
    box-sizing: border-box;
    font-family: 'Varela Round', sans-serif;
    font-weight: 400;
    font-style: normal;
  }

  html,
  body,
  #root,
  .app {
    width: 100%;
    height: 100%;
  }

  /* The loading spinner the pages show while their first answer is on its way. */
  .spinner__container {
    display: grid;
    place-items: center;
    min-height: 100vh;
  }

  .spinner {
    width: 48px;
    height: 48px;
    border: 5px solid #ccc;
    border-bottom-color: transparent;
    border-radius: 50%;
    animation: quorvane-spin 1s linear infinite;
  }

  /* In a window nobody sees, nothing turns or moves (see windowSight.ts). */
  [data-window-hidden] *,
  [data-window-hidden] *::before,
  [data-window-hidden] *::after {
    animation-play-state: paused !important;
  }

  @keyframes quorvane-spin {
    from {
      transform: rotate(0deg);
    }
    to {
      transform: rotate(360deg);
    }
  }
`;
