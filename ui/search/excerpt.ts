// A short piece of a found text around its first match, with the matched
// words marked; the view draws the parts as text, never as markup.

import { foldWord, WORD } from './fold';
import type { SearchQuery } from './query';

/** Excerpts are about this long, in UTF-16 code units. */
export const EXCERPT_LENGTH = 160;
/** How much of the text comes before the first match. */
const LEAD = 50;

export interface ExcerptPart {
  readonly text: string;
  readonly match: boolean;
}

/** Whether a folded word of the text is one the query asked for. */
function matcherFor(query: Extract<SearchQuery, { kind: 'terms' }>): (folded: string) => boolean {
  const prefixes = [...query.words, ...query.phrases.flat()];
  return (folded) => prefixes.some((prefix) => folded.startsWith(prefix));
}

/** Moves an index off the second half of a surrogate pair. */
function onCharacter(text: string, index: number): number {
  const code = text.charCodeAt(index);
  return code >= 0xdc00 && code <= 0xdfff && index > 0 ? index - 1 : index;
}

/**
 * The excerpt of `text` for the query: from a little before the first
 * matching word, about `EXCERPT_LENGTH` long, white space runs shown as one
 * blank, "…" where the text was cut. Words the query matches are parts with
 * `match` set. A text without a match gives its start.
 */
export function excerptOf(text: string, query: Extract<SearchQuery, { kind: 'terms' }>, length = EXCERPT_LENGTH): ExcerptPart[] {
  const matches = matcherFor(query);
  let first = -1;
  for (const word of text.matchAll(WORD)) {
    if (matches(foldWord(word[0]))) {
      first = word.index;
      break;
    }
  }
  const start = first <= LEAD ? 0 : onCharacter(text, wordStartNear(text, first - LEAD));
  const end = Math.min(text.length, onCharacter(text, start + length));
  const window = text.slice(start, end);
  const parts: ExcerptPart[] = [];
  const push = (piece: string, match: boolean) => {
    const shown = piece.replace(/\s+/g, ' ');
    if (shown === '') return;
    const last = parts.at(-1);
    if (last !== undefined && last.match === match) parts[parts.length - 1] = { text: last.text + shown, match };
    else parts.push({ text: shown, match });
  };
  if (start > 0) push('…', false);
  let at = 0;
  for (const word of window.matchAll(WORD)) {
    if (!matches(foldWord(word[0]))) continue;
    push(window.slice(at, word.index), false);
    push(word[0], true);
    at = word.index + word[0].length;
  }
  push(window.slice(at), false);
  if (end < text.length) push('…', false);
  return parts;
}

/** A word start at or a little before `index`, else `index` itself. */
function wordStartNear(text: string, index: number): number {
  const blank = text.lastIndexOf(' ', index);
  return blank >= 0 && blank >= index - 20 ? blank + 1 : index;
}
