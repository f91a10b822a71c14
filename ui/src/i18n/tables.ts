import { en } from './en';
import { fr } from './fr';
import { de } from './de';
import { uk } from './uk';
import { es } from './es';
import { pl } from './pl';
import { ar } from './ar';
import { ru } from './ru';

/** The language codes the page has tables for, in the order the settings page lists them. */
export const LANGUAGE_CODES = ['en', 'fr', 'de', 'uk', 'es', 'pl', 'ar', 'ru'] as const;
export type LanguageCode = (typeof LANGUAGE_CODES)[number];

export const tables: Record<LanguageCode, Record<string, string>> = {
  en,
  fr,
  de,
  uk,
  es,
  pl,
  ar,
  ru,
};
