// The modules are evaluated in the order of these imports, and each styled component takes its
// generated class name in that order: keep it (the global style, the pages, then the shell).
import { GlobalStyle } from './shell/GlobalStyle';
import { ProcessesPage } from './pages/processes';
import { PerformancePage } from './pages/performance';
import { SensorsPage } from './pages/sensors';
import { DisksPage } from './pages/disks';
import { SettingsPage } from './pages/settings';
import { Shell, type PageTable } from './shell/Shell';

const PAGES: PageTable = {
  Proc: ProcessesPage,
  Performance: PerformancePage,
  Sensors: SensorsPage,
  Disks: DisksPage,
  Config: SettingsPage,
};

export function App() {
  return (
    <>
      <GlobalStyle />
      <div className="app">
        <Shell pages={PAGES} />
      </div>
    </>
  );
}
