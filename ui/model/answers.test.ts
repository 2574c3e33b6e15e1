import { describe, expect, it } from 'vitest';
import fc from 'fast-check';
import {
  asArray,
  asObject,
  clipText,
  clipTextList,
  extractJsonObject,
  parseSuggestedItems,
  pickEnum,
  SUGGESTION_TEXT_LIMIT,
} from './answers';
import { CONFIDENCE_LEVELS, SELF_MAP_CATEGORIES } from '../document/types';

describe('extractJsonObject', () => {
  it.each([
    ['a bare object', '{"a":1}', { a: 1 }],
    ['an object wrapped in sentences', 'Here you go: {"a":{"b":[1,2]}} Hope it helps.', { a: { b: [1, 2] } }],
    ['an object in Markdown fences', '```json\n{"reflection":"hi"}\n```', { reflection: 'hi' }],
    ['braces inside strings', 'Sure {"text":"a } b { c"} done', { text: 'a } b { c' }],
    ['an object with white space around it', '\n  {"a":null}  \n', { a: null }],
    // The braced stretch alone is one object, so it counts even inside a list.
    ['the only object inside a list', '[{"a":1}]', { a: 1 }],
  ])('accepts %s', (_name, answer, expected) => {
    expect(extractJsonObject(answer)).toEqual(expected);
  });

  it.each([
    ['a JSON list', '[1, "two", [3]]'],
    ['a list of objects inside prose', 'list: [{"a":1},{"b":2}]'],
    ['two objects side by side', '{"a":1} and {"b":2}'],
    ['a closing brace before the opening one', '} nothing here {'],
    ['a bare string', '"reflection"'],
    ['a number', '42'],
    ['null', 'null'],
    ['broken JSON', '{"a":1'],
    ['empty text', ''],
    ['plain prose', 'I hear a few threads.'],
  ])('gives nothing for %s', (_name, answer) => {
    expect(extractJsonObject(answer)).toBeUndefined();
  });
});

describe('clipText', () => {
  it.each([
    ['a number', 42, undefined, ''],
    ['a list', ['a'], undefined, ''],
    ['null', null, undefined, ''],
    ['an object', { text: 'a' }, undefined, ''],
    ['a word with blanks cut to 2', '  abc  ', 2, 'ab'],
    ['text trimmed of every kind of white space', '\u00a0\u3000\ufeff\t word\u2028\u202f', 10, 'word'],
    ['a long text under the default limit', 'x'.repeat(900), undefined, 'x'.repeat(800)],
    ['a cut counted in UTF-16 code units', '😀😀', 3, '😀\ud83d'],
    ['a zero limit', 'abc', 0, ''],
  ])('%s', (_name, value, limit, expected) => {
    expect(clipText(value, limit)).toBe(expected);
  });
});

describe('asArray and asObject', () => {
  it.each([[null], [undefined], ['text'], [3], [{ 0: 'a', length: 1 }]])('asArray(%j) is empty', (value) => {
    expect(asArray(value)).toEqual([]);
  });

  it.each([[null], [[1, 2]], ['text'], [true]])('asObject(%j) is empty', (value) => {
    expect(asObject(value)).toEqual({});
  });

  it('pass lists and objects through unchanged', () => {
    const list = [1, 'a'];
    const object = { a: 1 };
    expect(asArray(list)).toBe(list);
    expect(asObject(object)).toBe(object);
  });
});

describe('pickEnum', () => {
  it.each([
    ['low', 'low'],
    ['Low', 'medium'],
    [' low', 'medium'],
    [1, 'medium'],
    [null, 'medium'],
    ['high', 'high'],
  ])('%j gives %s', (value, expected) => {
    expect(pickEnum(value, CONFIDENCE_LEVELS, 'medium')).toBe(expected);
  });
});

describe('clipTextList', () => {
  it.each([
    ['not a list', 'one', 3, undefined, []],
    ['non-texts and blanks dropped before counting', [1, '  ', 'a', null, 'b', 'c'], 2, undefined, ['a', 'b']],
    ['each element clipped', [' abcdef ', 'xy'], 5, 3, ['abc', 'xy']],
    ['the default element limit', ['y'.repeat(400)], 1, undefined, ['y'.repeat(300)]],
    ['a zero count', ['a'], 0, undefined, []],
  ])('%s', (_name, value, maxCount, limit, expected) => {
    expect(clipTextList(value, maxCount, limit)).toEqual(expected);
  });
});

describe('parseSuggestedItems', () => {
  const item = (text: unknown, category: unknown = 'fear', confidence: unknown = 'high') => ({
    category,
    text,
    confidence,
  });

  it('keeps the first four valid items with their source', () => {
    const value = ['a', 'b', 'c', 'd', 'e', 'f'].map((text) => item(text));
    expect(parseSuggestedItems(value, { sourceSessionId: 'fears' })).toEqual(
      ['a', 'b', 'c', 'd'].map((text) => ({ category: 'fear', text, confidence: 'high', sourceSessionId: 'fears' })),
    );
  });

  it('skips items without text before counting, and non-objects', () => {
    const value = [item(''), item('  '), { category: 'fear' }, item(7), 'text', null, item('a'), item('b')];
    const texts = parseSuggestedItems(value, { sourceReportId: 'report_1' }).map((suggestion) => suggestion.text);
    expect(texts).toEqual(['a', 'b']);
  });

  it.each([
    ['an unknown category', item('t', 'feeling'), { category: 'pattern', confidence: 'high' }],
    ['a capitalised confidence', item('t', 'fear', 'Low'), { category: 'fear', confidence: 'low' }],
    ['a missing confidence', { category: 'value', text: 't' }, { category: 'value', confidence: 'low' }],
  ])('replaces %s by the fallback', (_name, value, expected) => {
    const [suggestion] = parseSuggestedItems([value], { sourceSessionId: 's' }, 'pattern');
    expect(suggestion).toEqual({ ...expected, text: 't', sourceSessionId: 's' });
  });

  it('falls back to open_question and cuts texts to 240', () => {
    const [suggestion] = parseSuggestedItems([item(` ${'z'.repeat(300)} `, 'nope')], { sourceReportId: 'r' });
    expect(suggestion?.category).toBe('open_question');
    expect(suggestion?.text).toBe('z'.repeat(240));
  });

  it.each([[null], ['items'], [{ 0: item('a') }]])('gives nothing for %j', (value) => {
    expect(parseSuggestedItems(value, { sourceSessionId: 's' })).toEqual([]);
  });
});

describe('answer readers on any JSON value', () => {
  const limit = fc.integer({ min: 0, max: 50 });
  const count = fc.integer({ min: 0, max: 8 });

  it('never throw and always respect their limits', () => {
    fc.assert(
      fc.property(fc.jsonValue(), limit, count, (value, textLimit, maxCount) => {
        expect(clipText(value, textLimit).length).toBeLessThanOrEqual(textLimit);
        expect(clipText(value).length).toBeLessThanOrEqual(800);

        const texts = clipTextList(value, maxCount, textLimit);
        expect(texts.length).toBeLessThanOrEqual(maxCount);
        for (const text of texts) {
          expect(text.length).toBeGreaterThan(0);
          expect(text.length).toBeLessThanOrEqual(textLimit);
        }

        expect(CONFIDENCE_LEVELS).toContain(pickEnum(value, CONFIDENCE_LEVELS, 'low'));
        expect(Array.isArray(asArray(value))).toBe(true);
        expect(asObject(value)).toBeTypeOf('object');

        const suggestions = parseSuggestedItems(value, { sourceSessionId: 's' });
        expect(suggestions.length).toBeLessThanOrEqual(4);
        for (const suggestion of suggestions) {
          expect(SELF_MAP_CATEGORIES).toContain(suggestion.category);
          expect(CONFIDENCE_LEVELS).toContain(suggestion.confidence);
          expect(suggestion.text.length).toBeGreaterThan(0);
          expect(suggestion.text.length).toBeLessThanOrEqual(SUGGESTION_TEXT_LIMIT);
          expect(suggestion.sourceSessionId).toBe('s');
        }
      }),
    );
  });

  it('suggestion lists built from valid-looking items stay bounded', () => {
    const anyItem = fc.record({
      category: fc.oneof(fc.constantFrom(...SELF_MAP_CATEGORIES), fc.jsonValue()),
      text: fc.oneof(fc.string({ maxLength: 400 }), fc.jsonValue()),
      confidence: fc.oneof(fc.constantFrom(...CONFIDENCE_LEVELS), fc.jsonValue()),
    });
    fc.assert(
      fc.property(fc.array(anyItem, { maxLength: 12 }), (items) => {
        const suggestions = parseSuggestedItems(items, { sourceReportId: 'r' });
        expect(suggestions.length).toBeLessThanOrEqual(4);
        for (const suggestion of suggestions) expect(suggestion.text.length).toBeLessThanOrEqual(240);
      }),
    );
  });

  it('extractJsonObject never throws and gives only plain objects', () => {
    const answer = fc.oneof(
      fc.string(),
      fc.jsonValue().map((value) => JSON.stringify(value)),
      fc.tuple(fc.string(), fc.jsonValue(), fc.string()).map(([before, value, after]) => before + JSON.stringify(value) + after),
    );
    fc.assert(
      fc.property(answer, (text) => {
        const found = extractJsonObject(text);
        if (found !== undefined) {
          expect(found).toBeTypeOf('object');
          expect(Array.isArray(found)).toBe(false);
        }
      }),
    );
  });
});
