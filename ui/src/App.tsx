import { GlobalStyle } from './shell/GlobalStyle';
import { Shell } from './shell/Shell';

export function App() {
  return (
    <>
      <GlobalStyle />
      <div className="app">
        <Shell />
      </div>
    </>
  );
}
