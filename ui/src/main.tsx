import '@fontsource/varela-round/latin-400.css';
import '@fontsource/varela-round/latin-ext-400.css';
import { createRoot } from 'react-dom/client';
import { App } from './App';
import { setupI18n } from './i18n';
import { askEarly } from './shell/earlyCalls';
import { readStartLanguage } from './shell/startLanguage';

// Start-up order: the language first, then the translations, and only then anything drawn
// through them.
async function start(): Promise<void> {
  // The start page's rows are asked first: their answer is the largest and the one a person
  // waits for, and it travels while the settings and the translations are read.
  askEarly('get_processes');
  const language = await readStartLanguage();
  await setupI18n(language);
  const root = document.getElementById('root');
  if (!root) throw new Error('the page has no element with the id "root"');
  createRoot(root).render(<App />);
}

void start();
