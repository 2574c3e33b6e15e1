// How a word is compared in search: Unicode case folding and accent removal,
// with the special cases of English, Russian and German. Text and query go
// through the same folding, so a typed word finds every spelling that folds
// to a form it is a prefix of.

/** A word as the index keeps it: letters, digits and joining marks. */
export const WORD = /[\p{L}\p{N}\p{M}]+/gu;

/** Characters that need more than lower-casing: anything beyond ASCII and the basic Cyrillic letters. */
const NEEDS_FULL_FOLD = /[^\p{ASCII}\u0430-\u0438\u043a-\u044f]/u;

/** German spellings of umlauts without the dots: "ae", "oe", "ue" read as the plain vowel. */
const UMLAUT_SPELLING = /([aou])e/g;

/**
 * Folds one word (already cut out of its text by `WORD`):
 * - case: lower case, then the full case folds that lower-casing leaves
 *   (ß and ẞ to "ss", final sigma to sigma);
 * - accents: every combining mark goes (é → e, ü → u, ё → е), except the
 *   breve of й, which is its own letter in Russian (й stays й, и stays и);
 * - German: "ae", "oe", "ue" fold to "a", "o", "u", so "Mueller" and
 *   "Müller" (and "Muller") meet.
 */
export function foldWord(word: string): string {
  let folded = word.toLowerCase();
  if (NEEDS_FULL_FOLD.test(folded)) {
    folded = folded
      .replace(/[ßẞ]/g, 'ss')
      .replace(/ς/g, 'σ')
      .normalize('NFD')
      .replace(/\p{M}+/gu, (marks: string, offset: number, whole: string) =>
        // Keep the breve after и so that NFC makes й again.
        whole[offset - 1] === 'и' && marks.startsWith('\u0306') ? '\u0306' : '',
      )
      .normalize('NFC');
  }
  return folded.includes('e') ? folded.replace(UMLAUT_SPELLING, '$1') : folded;
}

/** A word of a text with where it stands, in UTF-16 code units. */
export interface WordAt {
  readonly folded: string;
  readonly start: number;
  readonly end: number;
}

/** Every word of a text, folded, in order. */
export function wordsOf(text: string): WordAt[] {
  const words: WordAt[] = [];
  for (const match of text.matchAll(WORD)) {
    const folded = foldWord(match[0]);
    if (folded !== '') words.push({ folded, start: match.index, end: match.index + match[0].length });
  }
  return words;
}

/** The folded words of a text, each once, for the index. */
export function distinctFoldedWords(text: string): Set<string> {
  const words = new Set<string>();
  for (const match of text.matchAll(WORD)) {
    const folded = foldWord(match[0]);
    if (folded !== '') words.add(folded);
  }
  return words;
}
