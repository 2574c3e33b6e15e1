// The one-pass scanner finds what the lexicons' patterns find, on random texts
// in the three languages and with the characters where case and letter rules
// are subtle.
import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { makeLexiconScanner } from './lexiconScanner';
import { CLOSENESS_WORDS, makeLexiconMatcher, NEED_WORDS, REPAIR_WORDS, RUPTURE_WORDS } from './lexicons';
import { patternMatcher } from './testing/lexiconOracle';

const LEXICONS = [REPAIR_WORDS, RUPTURE_WORDS, CLOSENESS_WORDS, NEED_WORDS];
const ENTRIES = LEXICONS.flat();

/** Pieces that sit next to the entries' words: case variants, letters and non-letters that bound them. */
const SPECIAL = [
  'K', // Kelvin sign: the same letter as "k" to a case-insensitive pattern
  'ſ', // long s: the same as "s"
  'İ', 'ı', 'ß', 'ẞ', 'ͅ', // dotted and dotless i, sharp s, the combining iota that folds to a letter
  'ᲀ', 'ᲃ', 'ᲄ', 'ꙋ', // old Cyrillic forms that fold to в, с, т
  'Ё', 'ё', 'й', 'Й',
  '’', '‘', "'", '`', 'ʼ', // apostrophes and what looks like one
  ' ', '\u00a0', '\n', '\t', '-', '_', '.', '!', '?', '…', '2', '٣',
  '𝐀', '𝒶', '😀', '\ud800', '\udc00', // astral letters, an emoji and lone surrogates
  '\u0301', '\u200d', // a combining accent and a zero-width joiner
  'é', 'ö', 'Ä', 'ç', 'ñ', 'Ω', 'λ', 'ע', 'ا', '中',
];

/** Entries cut, grown or recased, so texts land on and beside the boundaries. */
const nearEntry = fc.tuple(fc.constantFrom(...ENTRIES), fc.integer({ min: 0, max: 4 }), fc.constantFrom('', 's', 'ly', 'ен', 'e', 'x')).map(
  ([entry, change, suffix]) => {
    const word = entry.replace('*', '');
    if (change === 0) return word;
    if (change === 1) return word.toUpperCase();
    if (change === 2) return word.slice(0, Math.max(1, word.length - 1));
    if (change === 3) return `${word}${suffix}`;
    return word.replace(/[a-z]/, (letter) => letter.toUpperCase());
  },
);

const piece = fc.oneof(
  { weight: 6, arbitrary: nearEntry },
  { weight: 3, arbitrary: fc.constantFrom(...SPECIAL) },
  { weight: 2, arbitrary: fc.constantFrom('I think', 'ich weiß nicht', 'я думаю', 'nie', 'immerhin', 'Linie', 'не', 'могу', 'tut', 'mir', 'miss') },
  { weight: 1, arbitrary: fc.string({ unit: 'grapheme', maxLength: 3 }) },
  { weight: 1, arbitrary: fc.string({ unit: 'binary', maxLength: 3 }) },
);

const text = fc.array(piece, { maxLength: 14 }).chain((pieces) =>
  fc.array(fc.constantFrom('', ' ', '', '’', '-', '\n'), { minLength: pieces.length, maxLength: pieces.length }).map((joins) =>
    pieces.map((part, index) => `${joins[index] ?? ''}${part}`).join(''),
  ),
);

describe('the lexicon scanner', () => {
  it('finds in every text what each lexicon\'s pattern finds', () => {
    const scan = makeLexiconScanner(LEXICONS);
    const oracles = LEXICONS.map(patternMatcher);
    fc.assert(
      fc.property(text, (sample) => {
        const hits = scan(sample);
        expect(oracles.map((_, lexicon) => ((hits >> lexicon) & 1) === 1)).toEqual(oracles.map((matches) => matches(sample)));
      }),
      { numRuns: 4000 },
    );
  }, 60_000);

  it('agrees with the pattern for any entries, special characters and stems included', () => {
    const entryCharacter = fc.oneof(fc.constantFrom('a', 'B', 'я', 'Ж', ' ', "'", '.', '*', '(', ')', '[', '\\', '?', '$', '𝐀', 'ſ', 'K', '1'));
    // An empty entry is left out: V8 finds an empty match between the halves of a surrogate pair.
    const entry = fc.array(entryCharacter, { minLength: 1, maxLength: 5 }).map((characters) => characters.join(''));
    const sampleCharacter = fc.oneof(entryCharacter, fc.constantFrom('s', 'k', 'A', 'b', 'Я', 'ж', '’', '\n', '\ud835', 'x'));
    const sample = fc.array(sampleCharacter, { maxLength: 12 }).map((characters) => characters.join(''));
    fc.assert(
      fc.property(fc.array(entry, { maxLength: 4 }), fc.array(sample, { minLength: 1, maxLength: 6 }), (entries, samples) => {
        const matches = makeLexiconMatcher(entries);
        const oracle = patternMatcher(entries);
        for (const one of samples) expect([one, matches(one)]).toEqual([one, oracle(one)]);
      }),
      { numRuns: 2000 },
    );
  }, 60_000);

  it('stops as soon as every wanted lexicon is found, and reports only those', () => {
    const scan = makeLexiconScanner(LEXICONS);
    expect(scan('sorry, you never listen, thanks, please')).toBe(0b1111);
    expect(scan('sorry, you never listen, thanks, please', 0b0100)).toBe(0b0100);
    expect(scan('sorry', 0)).toBe(0);
  });
});
