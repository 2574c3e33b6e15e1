// The four keyword lexicons of the offline report, in English, Russian and
// German, and the matcher that finds their words in a message. All four apply
// to every dialog, whatever the interface language.

import { makeLexiconScanner } from './lexiconScanner';

/** Apology and softening: repair moments and the conflict cycle. */
export const REPAIR_WORDS = [
  'sorry', 'apolog*', 'forgive*', 'извини*', 'прости*', 'простите', 'entschuldig*', 'tut mir leid', 'verzeih*',
] as const;

/** Absolute language, pain and anger: rupture moments, the loop pattern and the conflict cycle. */
export const RUPTURE_WORDS = [
  'always', 'never', 'cold', 'ignor*', 'angry', 'hurt*', 'всегда', 'никогда', 'больно', 'злюсь', 'злит*', 'обид*',
  'бросил*', 'бросаешь', 'immer', 'nie',
] as const;

/** Warmth, gratitude and affection: closeness moments. */
export const CLOSENESS_WORDS = [
  'love*', 'miss you', 'thank*', 'care about', 'tender*', 'kiss*', 'обнима*', 'люблю', 'скуча*', 'спасибо', 'danke',
  'lieb*',
] as const;

/** Stated needs and limits: the need finding and the Self Map value suggestion. */
export const NEED_WORDS = [
  'need*', "can't", 'cannot', 'boundar*', 'please', 'нужн*', 'хочу', 'не могу', 'границ*', 'пожалуйста', 'brauche*',
  'bitte',
] as const;

/** Answers whether any entry occurs in a text, by the rules of `makeLexiconScanner`. */
export function makeLexiconMatcher(entries: readonly string[]): (text: string) => boolean {
  const scan = makeLexiconScanner([entries]);
  return (text) => scan(text) !== 0;
}
