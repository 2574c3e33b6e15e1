// What a typed search asks for: words, each a prefix of a word in the text,
// in any order, and phrases in double quotes, whose words follow each other
// in that order.

import { foldWord, WORD } from './fold';

/** Queries are cut here: longer input is searched by its start. */
export const MAX_QUERY_LENGTH = 200;
/** At most this many words and phrases count. */
export const MAX_QUERY_TERMS = 8;
/** Single letters find too much to mean anything. */
export const MIN_WORD_LENGTH = 2;

export type SearchQuery =
  /** Nothing to search: an empty field, or only punctuation and spaces. */
  | { readonly kind: 'empty' }
  /** Only single letters: the user is asked to type more. */
  | { readonly kind: 'too-short' }
  | {
      readonly kind: 'terms';
      /** Folded words, each once, each at least two characters long. */
      readonly words: readonly string[];
      /** Folded words of each quoted phrase, in order; phrases of one word are words. */
      readonly phrases: readonly (readonly string[])[];
    };

/** Double quotes as typed on the three languages' keyboards. */
const QUOTE = /["“”„«»]/;

function foldedWordsOf(text: string): string[] {
  return [...text.matchAll(WORD)].map((match) => foldWord(match[0])).filter((word) => word !== '');
}

/**
 * Reads a typed query. Input of any length and content is read as text: it
 * is cut to `MAX_QUERY_LENGTH` code units (without splitting a surrogate
 * pair), and everything that is not a letter, digit or mark separates words,
 * so punctuation, regular-expression characters, lone surrogates and
 * direction controls never reach a pattern. An unpaired quote opens a phrase
 * that runs to the end.
 */
export function parseQuery(input: string): SearchQuery {
  // A cut query ends before the word it would have cut.
  const text = input.length > MAX_QUERY_LENGTH ? input.slice(0, MAX_QUERY_LENGTH + 1).replace(/[\p{L}\p{N}\p{M}]*$/u, '') : input;
  const parts = text.split(QUOTE);
  const words: string[] = [];
  const phrases: string[][] = [];
  let sawSingleLetter = false;
  for (const [index, part] of parts.entries()) {
    const folded = foldedWordsOf(part);
    const quoted = index % 2 === 1;
    if (quoted && folded.length > 1) {
      phrases.push(folded);
      continue;
    }
    for (const word of folded) {
      if (word.length < MIN_WORD_LENGTH) sawSingleLetter = true;
      else if (!words.includes(word)) words.push(word);
    }
  }
  const terms = words.length + phrases.length;
  if (terms === 0) return sawSingleLetter ? { kind: 'too-short' } : { kind: 'empty' };
  const keptPhrases = phrases.slice(0, MAX_QUERY_TERMS);
  return { kind: 'terms', words: words.slice(0, MAX_QUERY_TERMS - keptPhrases.length), phrases: keptPhrases };
}

/** How many terms a query has: a result's score counts the ones it matches. */
export function termCount(query: Extract<SearchQuery, { kind: 'terms' }>): number {
  return query.words.length + query.phrases.length;
}
