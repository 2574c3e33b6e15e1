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

/** One character (or surrogate pair) of a word, for characters beyond the common ranges. */
const WORD_CHARACTER = /^[\p{L}\p{N}\p{M}]$/u;

/** Whether the character at `index` of a lower-cased text belongs to a word; how many code units it takes (0: not a word). */
function wordCharacterAt(text: string, index: number): number {
  const code = text.charCodeAt(index);
  // The common cases without a pattern: ASCII letters and digits, Cyrillic.
  if (code < 0x80) return (code >= 0x61 && code <= 0x7a) || (code >= 0x30 && code <= 0x39) || (code >= 0x41 && code <= 0x5a) ? 1 : 0;
  if (code >= 0x400 && code <= 0x4ff) return 1;
  if (code >= 0xd800 && code <= 0xdbff) {
    const next = text.charCodeAt(index + 1);
    return next >= 0xdc00 && next <= 0xdfff && WORD_CHARACTER.test(text.slice(index, index + 2)) ? 2 : 0;
  }
  return WORD_CHARACTER.test(text[index] ?? '') ? 1 : 0;
}

/** At most this many spellings are remembered; then the memory starts afresh. */
const MEMO_LIMIT = 100_000;

/**
 * Folds the words of many texts, remembering each spelling's folded form: a
 * document repeats its words, and folding is the costly part of indexing.
 */
export class WordFolder {
  private readonly memo = new Map<string, string>();

  fold(word: string): string {
    let folded = this.memo.get(word);
    if (folded === undefined) {
      folded = foldWord(word);
      if (this.memo.size >= MEMO_LIMIT) this.memo.clear();
      this.memo.set(word, folded);
    }
    return folded;
  }

  /** Calls `visit` with each folded word of a text, in order, repeats included. */
  eachWord(text: string, visit: (folded: string) => void): void {
    // Lower-cased whole first, and cut into words by a scan of its characters
    // (a pattern over every character costs more than the rest of indexing).
    // A word of lower-case ASCII letters, digits and Cyrillic letters but ё,
    // without "ae", "oe" or "ue", is already folded: it skips the folding.
    const lower = text.toLowerCase();
    let start = -1;
    let folded = true;
    let previous = 0;
    for (let index = 0; index < lower.length; ) {
      const size = wordCharacterAt(lower, index);
      if (size > 0) {
        const code = lower.charCodeAt(index);
        if (start < 0) {
          start = index;
          folded = true;
        }
        if (folded && !(code < 0x80 || (code >= 0x430 && code <= 0x44f)) || (code === 0x65 && (previous === 0x61 || previous === 0x6f || previous === 0x75))) folded = false;
        previous = code;
        index += size;
        continue;
      }
      if (start >= 0) {
        const word = lower.slice(start, index);
        visit(folded ? word : this.fold(word));
        start = -1;
      }
      previous = 0;
      index += 1;
    }
    if (start >= 0) {
      const word = lower.slice(start);
      visit(folded ? word : this.fold(word));
    }
  }

  /** The folded words of a text, each once. */
  distinctWords(text: string): Set<string> {
    const words = new Set<string>();
    this.eachWord(text, (word) => words.add(word));
    words.delete('');
    return words;
  }

  /** Forgets the remembered spellings (a build has ended). */
  clear(): void {
    this.memo.clear();
  }
}
