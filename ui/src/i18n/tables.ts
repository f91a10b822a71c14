import { en } from './en';
import { de } from './de';

/** The language codes the page has tables for. */
export const LANGUAGE_CODES = ['en', 'de'] as const;
export type LanguageCode = (typeof LANGUAGE_CODES)[number];

export const tables: Record<LanguageCode, Record<string, string>> = { en, de };
