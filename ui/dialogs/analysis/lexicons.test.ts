import { describe, expect, it } from 'vitest';
import { CLOSENESS_WORDS, makeLexiconMatcher, NEED_WORDS, REPAIR_WORDS, RUPTURE_WORDS } from './lexicons';

const LEXICONS = { repair: REPAIR_WORDS, rupture: RUPTURE_WORDS, closeness: CLOSENESS_WORDS, need: NEED_WORDS };

describe('makeLexiconMatcher', () => {
  it.each([
    ['repair', 'I’m sorry', true],
    ['repair', 'Entschuldigung, bitte', true],
    ['repair', 'ПРОСТИ меня', true],
    ['repair', 'es tut mir leid', true],
    ['repair', 'es tut mir  leid', false],
    ['repair', 'tut\nmir leid', false],
    ['repair', 'apologies!', true],
    ['repair', 'sorryyy', false],
    ['need', 'I can’t today', true],
    ['need', 'I can‘t today', true],
    ['need', "I can't today", true],
    ['need', 'I cant today', false],
    ['need', 'Я НЕ МОГУ', true],
    ['need', 'needs2', true],
    ['rupture', 'Ich war nie da', true],
    ['rupture', 'niemand', false],
    ['rupture', 'Linie', false],
    ['rupture', 'NIE!', true],
    ['rupture', 'immerhin', false],
    ['rupture', 'wie immer.', true],
    ['rupture', 'ВСЕГДА так', true],
    ['rupture', 'ОБИДНО', true],
    ['rupture', '_never_', true],
    ['rupture', 'forever', false],
    ['rupture', 'hurts', true],
    ['closeness', 'lovely evening', true],
    ['closeness', 'beloved', false],
    ['closeness', 'I miss you', true],
    ['closeness', 'I miss your', false],
    ['closeness', 'Liebe Grüße', true],
    ['closeness', 'Scheiße, danke', true],
    ['closeness', 'Schöne Grüße', false],
  ] as const)('%s words in %j: %s', (lexicon, text, expected) => {
    expect(makeLexiconMatcher(LEXICONS[lexicon])(text)).toBe(expected);
  });

  it('makes every character but the closing star literal', () => {
    const matches = makeLexiconMatcher(['a.b', '(x)*', 'c+c', 'q?', '[z]', 'y|w', '$1^', '{2}', 'back\\slash']);
    expect(['a.b', 'axb'].map(matches)).toEqual([true, false]);
    expect(['(x)yz', '(x)', 'x'].map(matches)).toEqual([true, true, false]);
    expect(['c+c', 'cc', 'q?', 'q', '[z]', 'z', 'y|w', 'y', '$1^', '{2}', 'back\\slash'].map(matches)).toEqual(
      [true, false, true, false, true, false, true, false, true, true, true],
    );
  });

  it('finds nothing with no entries', () => {
    expect(makeLexiconMatcher([])('')).toBe(false);
    expect(makeLexiconMatcher([])('anything')).toBe(false);
  });
});
