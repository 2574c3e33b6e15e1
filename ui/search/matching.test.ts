import { describe, expect, it } from 'vitest';
import { holdsPhrase } from './invertedIndex';
import { foldWord, WordFolder, wordsOf } from './fold';
import { parseQuery, type SearchQuery } from './query';

type Terms = Extract<SearchQuery, { kind: 'terms' }>;

function terms(input: string): Terms {
  const query = parseQuery(input);
  if (query.kind !== 'terms') throw new Error(`no terms in ${input}`);
  return query;
}

/** Whether a typed query finds the text: any word of the query is a prefix of a word of the text. */
function finds(query: string, text: string): boolean {
  const { words, phrases } = terms(query);
  const textWords = wordsOf(text).map((word) => word.folded);
  return (
    words.every((word) => textWords.some((textWord) => textWord.startsWith(word))) &&
    phrases.every((phrase) => holdsPhrase(text, phrase))
  );
}

describe('folding', () => {
  it.each([
    ['Straße', 'strasse'],
    ['STRASSE', 'strasse'],
    ['ẞ', 'ss'],
    ['Müller', 'muller'],
    ['Mueller', 'muller'],
    ['Öl', 'ol'],
    ['Oel', 'ol'],
    ['Ärger', 'arger'],
    ['Aerger', 'arger'],
    ['Ёлка', 'елка'],
    ['ЙОГУРТ', 'йогурт'],
    ['йод', 'йод'],
    ['иод', 'иод'],
    ['Café', 'cafe'],
    ['naïve', 'naive'],
    ['ΣΟΦΟΣ', 'σοφοσ'],
    ['Ⅻ', 'ⅻ'],
  ])('%s folds to %s', (word, folded) => {
    expect(foldWord(word)).toBe(folded);
  });
});

describe('what a query finds, by language', () => {
  // [query, text, found]
  it.each([
    // English: case, prefixes, any order.
    ['fear fail', 'Failure is my old FEAR.', true],
    ['FAILURE', 'failure', true],
    ['failures', 'failure', false],
    ['ing', 'Nothing is moving', false],
    // English inflections that prefix matching finds, and those it does not.
    ['walk', 'walked, walking, walks', true],
    ['ran', 'I run every day', false],
    ['children', 'a child', false],
    // Russian: ё as е, й kept apart from и, case.
    ['елка', 'Ёлка у окна', true],
    ['ЁЛКА', 'елка', true],
    ['мой', 'Мой страх', true],
    ['мои', 'Мой страх', false],
    ['страх', 'страхи, страхом, страху', true],
    // Russian inflections: a stem as typed finds its forms; a form does not find another.
    ['страхом', 'Страх перед неудачей', false],
    ['друг', 'друзья пришли', false],
    ['шёл', 'шла домой', false],
    // German: ß and ss, umlauts and their spellings, case.
    ['strasse', 'In der Straße', true],
    ['straße', 'Strasse', true],
    ['müller', 'Herr Mueller', true],
    ['mueller', 'Herr Müller', true],
    ['muller', 'Herr Müller', true],
    ['ärger', 'Aerger im Büro', true],
    ['buro', 'Aerger im Büro', true],
    // German inflections: prefixes find endings, not umlaut plurals or strong verbs.
    ['arbeit', 'Arbeiten, Arbeitszeit', true],
    // Accent removal finds umlaut plurals from the singular.
    ['baum', 'die Bäume', true],
    ['haus', 'Häuser', true],
    ['gehen', 'ich ging', false],
    // Compounds are found only from their first part.
    ['zeit', 'Arbeitszeit', false],
    // Cyrillic and Latin alike; digits are words.
    ['2024', 'Im Jahr 2024', true],
    // Phrases: in order, next to each other.
    ['"old fear"', 'my old fear', true],
    ['"fear old"', 'my old fear', false],
    ['"old fear"', 'old and new fear', false],
    ['„alte angst“', 'Die alte Angst kam wieder', true],
    ['«старый страх»', 'Мой старый страх', true],
  ])('%s in %s: %s', (query, text, found) => {
    expect(finds(query, text)).toBe(found);
  });
});

describe('reading a query', () => {
  it.each([
    ['', { kind: 'empty' }],
    ['   ', { kind: 'empty' }],
    ['?!… ...', { kind: 'empty' }],
    ['a', { kind: 'too-short' }],
    ['я', { kind: 'too-short' }],
    ['a b', { kind: 'too-short' }],
  ])('%j reads as %j', (input, expected) => {
    expect(parseQuery(input)).toEqual(expected);
  });

  it('drops single letters beside longer words, and repeated words', () => {
    expect(parseQuery('a fear I fear')).toEqual({ kind: 'terms', words: ['fear'], phrases: [] });
  });

  it('reads regular-expression characters, controls and lone surrogates as separators', () => {
    expect(parseQuery('(.*)+[a-z]{2,} \\d $^ fe|ar')).toEqual({ kind: 'terms', words: ['fe', 'ar'], phrases: [] });
    expect(parseQuery('\u202eangst\u2066 \ud800wut\udfff')).toEqual({ kind: 'terms', words: ['angst', 'wut'], phrases: [] });
  });

  it('cuts a query of 10,000 characters and keeps at most eight terms', () => {
    const query = terms('слово '.repeat(2000));
    expect(query.words).toEqual(['слово']);
    const many = terms(Array.from({ length: 30 }, (_, index) => `word${String(index)}`).join(' '));
    expect(many.words).toHaveLength(8);
    // A cut never leaves half of a surrogate pair.
    const emoji = terms(`${'x'.repeat(199)}😀 more`);
    expect(emoji.words).toEqual(['x'.repeat(199)]);
  });

  it('reads a quoted phrase of one word as a word, and an unpaired quote to the end', () => {
    expect(parseQuery('"fear" old')).toEqual({ kind: 'terms', words: ['fear', 'old'], phrases: [] });
    expect(parseQuery('old "fear of fail')).toEqual({ kind: 'terms', words: ['old'], phrases: [['fear', 'of', 'fail']] });
  });
});

describe('indexing reads the same words as a query', () => {
  it.each([
    'Fear of FAILURE, and Mueller’s Straße; queue BLUE',
    'Ёлка, ЙОГУРТ и иод: страхи — страхом',
    'Café naïve ΣΟΦΟΣ İstanbul Ⅻ 2024 𝒜lpha 😀x',
    '\u202eold\u202c fear \ud800 lone\udfff',
    'x\u0301y aeoeue AEOEUE',
  ])('%j', (text) => {
    const indexed = [...new WordFolder().distinctWords(text)].sort();
    const queried = [...new Set(wordsOf(text).map((word) => word.folded))].sort();
    expect(indexed).toEqual(queried);
  });
});
