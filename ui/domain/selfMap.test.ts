import { describe, expect, it } from 'vitest';
import type { SelfMapCategory, SelfMapItem, SelfMapSuggestion } from '../document/types';
import { defaultAppData } from '../document/defaults';
import {
  addIfNew,
  addSuggestion,
  countDuplicates,
  duplicateKey,
  isOnSelfMap,
  mergeDuplicates,
  newSelfMapItem,
  normalizeText,
} from './selfMap';

function item(id: string, overrides: Partial<SelfMapItem> = {}): SelfMapItem {
  return {
    id,
    category: 'fear',
    text: 'Fear of failure',
    confidence: 'medium',
    userEdited: false,
    createdAt: '2026-01-01T00:00:00.000Z',
    updatedAt: '2026-01-01T00:00:00.000Z',
    ...overrides,
  };
}

describe('duplicateKey', () => {
  it.each<[SelfMapCategory, string, string]>([
    ['fear', 'Fear of failure!', 'fear|fear of failure'],
    ['fear', '  fear  of FAILURE ', 'fear|fear of failure'],
    ['pattern', 'Explaining too much…', 'pattern|explaining too much'],
    ['desire', 'Хочу — БОЛЬШЕ тишины!!', 'desire|хочу больше тишины'],
    ['value', 'Ruhe, Größe & „Zeit“ – 2026?', 'value|ruhe größe zeit 2026'],
    ['fear', 'ÄRGER über Übermut', 'fear|ärger über übermut'],
    ['part', 'e\u0301te\u0301 (combining marks split)', 'part|e te combining marks split'],
    ['open_question', '?! … —\u00a0', 'open_question|'],
    ['next_step', 'Schritt\u2003eins\ttab\nline', 'next_step|schritt eins tab line'],
    ['value', 'ΟΔΥΣΣΕΥΣ', 'value|οδυσσευς'],
  ])('%s / %j → %j', (category, text, key) => {
    expect(duplicateKey({ category, text })).toBe(key);
  });

  it('lower-cases the same way whatever the language setting', () => {
    // The Turkish dotted capital keeps its dot as a combining mark, which separates.
    expect(normalizeText('İSTANBUL')).toBe('i stanbul');
  });
});

describe('isOnSelfMap, addIfNew and addSuggestion', () => {
  const map = [item('self_1', { text: 'Fear of failure' })];
  const suggestion = (category: SelfMapCategory, text: string): SelfMapSuggestion => ({
    category,
    text,
    confidence: 'high',
    sourceSessionId: 'fears',
  });

  it.each<[string, SelfMapSuggestion, boolean]>([
    ['case, punctuation and spacing differ', suggestion('fear', 'FEAR  of failure?!'), true],
    ['same words under another category', suggestion('desire', 'Fear of failure'), false],
    ['other words', suggestion('fear', 'Fear of success'), false],
  ])('%s', (_name, candidate, present) => {
    expect(isOnSelfMap(map, candidate)).toBe(present);
    const next = addIfNew(map, candidate, new Date('2026-02-02T00:00:00.000Z'));
    if (present) {
      expect(next).toBe(map);
    } else {
      expect(next).toHaveLength(2);
      expect(next[1]).toBe(map[0]);
      expect(next[0]).toMatchObject({
        category: candidate.category,
        text: candidate.text,
        confidence: 'high',
        sourceSessionId: 'fears',
        userEdited: false,
        createdAt: '2026-02-02T00:00:00.000Z',
        updatedAt: '2026-02-02T00:00:00.000Z',
      });
      expect(next[0]?.id).toMatch(/^self_[0-9a-f-]{36}$/);
    }
    // Accepting it on either screen: the map's time is renewed even when nothing was added.
    const data = { ...defaultAppData(), selfMap: { items: map, updatedAt: '2026-01-01T00:00:00.000Z' } };
    const accepted = addSuggestion(data, candidate, new Date('2026-02-02T00:00:00.000Z'));
    expect(accepted.selfMap.updatedAt).toBe('2026-02-02T00:00:00.000Z');
    expect(accepted.selfMap.items.map(({ text }) => text)).toEqual(present ? [map[0]?.text] : [candidate.text, map[0]?.text]);
  });

  it('builds a new item whose own fields win over whatever the suggestion carries', () => {
    const stored = {
      category: 'fear',
      text: 'x',
      sourceReportId: 'report_1',
      id: 'stale',
      userEdited: true,
      createdAt: 'old',
    } as unknown as SelfMapSuggestion;
    const created = newSelfMapItem(stored, new Date('2026-02-02T00:00:00.000Z'));
    expect(created).toMatchObject({
      confidence: 'low',
      userEdited: false,
      createdAt: '2026-02-02T00:00:00.000Z',
      sourceReportId: 'report_1',
    });
    expect(created.id).not.toBe('stale');
  });
});

describe('countDuplicates', () => {
  it.each<[string, readonly SelfMapItem[], number]>([
    ['no items', [], 0],
    ['one pair', [item('a'), item('b', { text: 'fear of FAILURE' })], 1],
    ['three copies of one text', [item('a'), item('b'), item('c')], 2],
    ['two pairs', [item('a'), item('b'), item('c', { text: 'x' }), item('d', { text: 'X!' })], 2],
    ['same text, two categories', [item('a'), item('b', { category: 'desire' })], 0],
    ['two texts of only punctuation', [item('a', { text: '!!' }), item('b', { text: ' … ' })], 1],
  ])('%s', (_name, items, count) => {
    expect(countDuplicates(items)).toBe(count);
  });
});

describe('mergeDuplicates', () => {
  it('merges A (low, session S), B (high, edited), C (medium, report R) into A at its place', () => {
    const a = item('A', { confidence: 'low', sourceSessionId: 'S', createdAt: '2026-01-01T00:00:00.000Z' });
    const b = item('B', { confidence: 'high', userEdited: true, text: 'FEAR of failure', createdAt: '2026-01-02T00:00:00.000Z' });
    const c = item('C', { confidence: 'medium', sourceReportId: 'R', createdAt: '2026-01-03T00:00:00.000Z' });
    const other = item('X', { text: 'Something else', createdAt: '2026-01-04T00:00:00.000Z' });
    // Newest first, as the page keeps them.
    const { items, removed } = mergeDuplicates([other, c, b, a]);
    expect(removed).toBe(2);
    expect(items).toEqual([
      other,
      { ...a, confidence: 'high', sourceSessionId: 'S', sourceReportId: 'R', userEdited: true },
    ]);
  });

  it('keeps the older value among equal levels, and treats a missing level as low', () => {
    const { confidence, ...older } = item('old', { createdAt: '2026-01-01T00:00:00.000Z' });
    expect(confidence).toBe('medium');
    const newer = item('new', { confidence: 'low', text: 'fear of failure.', createdAt: '2026-01-02T00:00:00.000Z' });
    expect(mergeDuplicates([newer, older]).items).toEqual([older]);
  });

  it('orders equal creation times by list place, and leaves the input untouched', () => {
    const first = item('first', { confidence: 'low' });
    const second = item('second', { confidence: 'high', sourceSessionId: 'S' });
    const input = [first, second];
    const snapshot = structuredClone(input);
    expect(mergeDuplicates(input).items).toEqual([{ ...first, confidence: 'high', sourceSessionId: 'S' }]);
    expect(input).toEqual(snapshot);
  });

  it('returns the list as it was when nothing repeats', () => {
    const input = [item('a'), item('b', { category: 'desire' })];
    expect(mergeDuplicates(input)).toEqual({ items: input, removed: 0 });
  });
});
