import { de } from './de';
import { isLanguage, type Language } from './detectLanguage';
import { en, type TextTable } from './en';
import { ru } from './ru';

export { LANGUAGES, type Language } from './detectLanguage';
export type { TextTable } from './en';

const tables: Readonly<Record<Language, TextTable>> = { en, ru, de };

/** The table of a language; any code without a table gets the English one. */
export function textsFor(code: string): TextTable {
  return isLanguage(code) ? tables[code] : en;
}
