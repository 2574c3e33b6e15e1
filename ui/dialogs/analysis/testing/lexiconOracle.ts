// The lexicon rules written as one regular expression with the flags `i` and
// `u`, as the offline report once tested them. Kept as the oracle that the
// one-pass scanner must agree with, in tests and in the benchmark.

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

/** Whether any entry occurs in the text, by the pattern. */
export function patternMatcher(entries: readonly string[]): (text: string) => boolean {
  if (entries.length === 0) return () => false;
  const pattern = lexiconPattern(entries);
  return (text) => pattern.test(text.replace(CURLY_APOSTROPHES, "'"));
}
