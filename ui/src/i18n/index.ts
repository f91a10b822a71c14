import i18next, { createInstance, type i18n } from 'i18next';
import { initReactI18next } from 'react-i18next';
import { tables } from './tables';

export type { TranslationKey } from './en';
export { tables, LANGUAGE_CODES, type LanguageCode } from './tables';

// Lookup: the current language's text, else the English text, else the key itself. Keys are flat:
// the points in `navbar.search.placeholder` are part of the name, not nesting. No text inserts
// values, and inserted values are not escaped.
function options(language: string) {
  return {
    resources: Object.fromEntries(
      Object.entries(tables).map(([code, table]) => [code, { translation: table }]),
    ),
    lng: language,
    fallbackLng: 'en',
    keySeparator: false as const,
    nsSeparator: false as const,
    interpolation: { escapeValue: false },
    returnNull: false,
    returnEmptyString: false,
  };
}

/** Sets up the page's translation lookup in `language` ("en" for a code without a table). */
export async function setupI18n(language: string): Promise<i18n> {
  await i18next.use(initReactI18next).init(options(language));
  return i18next;
}

/** A separate lookup in `language`, for tests and tools; the page uses the global one. */
export async function createTranslator(language: string): Promise<i18n> {
  const instance = createInstance();
  await instance.init(options(language));
  return instance;
}

/**
 * Switches every looked-up text on screen to `language` at once. Storing the choice is the
 * caller's (the settings page sends `set_language_config`).
 */
export async function changeLanguage(language: string): Promise<void> {
  await i18next.changeLanguage(language);
}
