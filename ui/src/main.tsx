import '@fontsource/varela-round/latin-400.css';
import '@fontsource/varela-round/latin-ext-400.css';
import { createRoot } from 'react-dom/client';
import { App } from './App';
import { setupI18n } from './i18n';
import { readStartLanguage } from './shell/startLanguage';

// Start-up order: the language first, then the translations, and only then anything drawn
// through them.
async function start(): Promise<void> {
  const language = await readStartLanguage();
  await setupI18n(language);
  const root = document.getElementById('root');
  if (!root) throw new Error('the page has no element with the id "root"');
  createRoot(root).render(<App />);
}

void start();
