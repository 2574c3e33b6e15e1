import { describe, expect, it } from 'vitest';
import { excerptOf } from './excerpt';
import { parseQuery, type SearchQuery } from './query';

function shown(text: string, query: string, length?: number): string {
  const parsed = parseQuery(query) as Extract<SearchQuery, { kind: 'terms' }>;
  return excerptOf(text, parsed, length)
    .map((part) => (part.match ? `[${part.text}]` : part.text))
    .join('');
}

describe('excerpts', () => {
  it.each([
    ['Fear of FAILURE, and fear again', 'fear', '[Fear] of FAILURE, and [fear] again'],
    ['Die Straße am Müllerplatz', 'strasse mueller', 'Die [Straße] am [Müllerplatz]'],
    ['Ёлка\n\nи   огни', 'елка огни', '[Ёлка] и [огни]'],
    ['<b onclick="x()">bold</b>', 'bold', '<b onclick="x()">[bold]</b>'],
    ['\u202edanger\u202c here', 'danger', '\u202e[danger]\u202c here'],
  ])('%j for %s', (text, query, expected) => {
    expect(shown(text, query)).toBe(expected);
  });

  it('starts a little before the first match in a long text and marks the cuts', () => {
    const text = `${'word '.repeat(100)}needle ${'tail '.repeat(100)}`;
    const excerpt = shown(text, 'needle', 80);
    expect(excerpt.startsWith('…word ')).toBe(true);
    expect(excerpt).toContain('[needle]');
    expect(excerpt.endsWith('…')).toBe(true);
    expect(excerpt.length).toBeLessThan(90);
  });

  it('never cuts a surrogate pair', () => {
    const text = `${'😀'.repeat(100)} needle`;
    for (const part of excerptOf(text, parseQuery('needle') as Extract<SearchQuery, { kind: 'terms' }>, 41)) {
      expect(part.text).not.toMatch(/[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/);
    }
  });
});
