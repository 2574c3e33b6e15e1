// The four keyword lexicons of the offline report, in English, Russian and
// German, and the matcher that finds their words in a message. All four apply
// to every dialog, whatever the interface language.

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

/** The characters that carry a meaning in a pattern. */
const PATTERN_SYNTAX = /[.*+?^${}()|[\]\\]/g;

/** Curly single quotes, written for the apostrophe by many keyboards. */
const CURLY_APOSTROPHES = /[\u2018\u2019]/g;

/** "stem*" is the stem followed by any letters; any other entry is literal, a blank standing for one blank. */
function entryPattern(entry: string): string {
  const stemmed = entry.endsWith('*');
  const literal = (stemmed ? entry.slice(0, -1) : entry).replace(PATTERN_SYNTAX, '\\$&');
  return stemmed ? `${literal}\\p{L}*` : literal;
}

/**
 * The pattern of a lexicon: any entry, in any letter case, where no letter
 * stands directly before or after it (digits, punctuation, apostrophes and
 * the edges of the text all separate).
 */
export function lexiconPattern(entries: readonly string[]): RegExp {
  return new RegExp(`(?<!\\p{L})(?:${entries.map(entryPattern).join('|')})(?!\\p{L})`, 'iu');
}

/** Answers whether any entry occurs in a text. */
export function makeLexiconMatcher(entries: readonly string[]): (text: string) => boolean {
  if (entries.length === 0) return () => false;
  const pattern = lexiconPattern(entries);
  return (text) => pattern.test(text.replace(CURLY_APOSTROPHES, "'"));
}
