import { de } from './de';
import { en, type TextTable } from './en';
import { ru } from './ru';

export type { TextTable } from './en';

/** The interface languages, in the order in which they are offered. */
export const LANGUAGES = ['en', 'ru', 'de'] as const;
export type Language = (typeof LANGUAGES)[number];

const tables: Readonly<Record<Language, TextTable>> = { en, ru, de };

export function isLanguage(code: unknown): code is Language {
  return typeof code === 'string' && (LANGUAGES as readonly string[]).includes(code);
}

/** The table of a language; any code without a table gets the English one. */
export function textsFor(code: string): TextTable {
  return isLanguage(code) ? tables[code] : en;
}
