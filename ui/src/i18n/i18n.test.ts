import { describe, expect, it } from 'vitest';
import { createTranslator, LANGUAGE_CODES, tables } from '.';
import { en } from './en';

const DISK_KEYS = ['disk.title', 'disk.usage', 'disk.read', 'disk.write', 'disk.speed'];
const englishKeys = Object.keys(en).sort();

describe('language tables', () => {
  it('English has the 148 keys and no `minutes`', () => {
    expect(englishKeys).toHaveLength(148);
    expect(englishKeys).not.toContain('minutes');
  });

  it.each(LANGUAGE_CODES.filter((c) => c !== 'en'))('%s has the key set of its language', (code) => {
    const keys = Object.keys(tables[code]).sort();
    const expected = ['de', 'pl'].includes(code) ? englishKeys.filter((k) => !DISK_KEYS.includes(k)) : englishKeys;
    expect(keys).toEqual(expected);
    expect(keys).toHaveLength(['de', 'pl'].includes(code) ? 143 : 148);
    for (const key of keys) expect(tables[code][key], key).not.toBe('');
  });
});

describe('lookup', () => {
  it('gives the language text, else English, else the key', async () => {
    const t = (await createTranslator('de')).t;
    expect(t('navbar.processes')).toBe('Prozesse');
    expect(t('disk.usage')).toBe('Usage');
    expect(t('minutes')).toBe('minutes');
  });

  it('falls back to English for a code without a table', async () => {
    const t = (await createTranslator('it')).t;
    expect(t('navbar.search.placeholder')).toBe('Search...');
  });

  it('switches language at once and does not escape inserted values', async () => {
    const i18n = await createTranslator('en');
    await i18n.changeLanguage('de');
    expect(i18n.t('navbar.performance')).toBe('Leistung');
    expect(i18n.t('<b>&{{v}}', { v: '<i>' })).toBe('<b>&<i>');
  });
});
