import { describe, expect, it } from 'vitest';
import type { SelfMapItem } from '../document/types';
import { countDuplicates } from '../domain/selfMap';
import { mapViewOf, nextMapView, type MapView } from './mapView';
import type { CategoryFilter } from './view';

const AT = '2026-03-01T10:00:00.000Z';
const item = (id: string, overrides: Partial<SelfMapItem> = {}): SelfMapItem => ({
  id,
  category: 'fear',
  text: `text ${id}`,
  userEdited: false,
  createdAt: AT,
  updatedAt: AT,
  ...overrides,
});

const START = [
  item('a', { category: 'desire' }),
  item('b'),
  item('c', { text: 'Same words' }),
  item('d', { text: 'same  WORDS!' }),
  item('e', { category: 'value' }),
];

type Step = (items: readonly SelfMapItem[]) => readonly SelfMapItem[];
const setText = (id: string, text: string): Step => (items) => items.map((entry) => (entry.id === id ? { ...entry, text } : entry));

/** What a view shows, in plain values. */
const shown = (view: MapView) => ({
  groups: view.groups.map((group) => [group.category, group.items.map((entry) => `${entry.id}:${entry.text}`)]),
  counts: view.counts,
  duplicates: view.duplicates,
});

describe('Self Map view carried from list to list', () => {
  it.each<[string, Step[], CategoryFilter?]>([
    ['an edit that ends a duplicate', [setText('d', 'something else')]],
    ['an edit that makes one', [setText('b', 'same words')]],
    ['edits back and forth', [setText('c', 'x'), setText('d', 'x'), setText('c', 'same words'), setText('b', 'x')]],
    ['an edit that keeps the key', [setText('c', 'SAME words')]],
    ['a move to another category', [(items) => items.map((entry) => (entry.id === 'b' ? { ...entry, category: 'desire' } : entry))]],
    ['an item added and one deleted', [(items) => [item('f', { text: 'same words' }), ...items], (items) => items.filter((entry) => entry.id !== 'c')]],
    ['an edit of an item the filter hides', [setText('a', 'same words')], 'fear'],
    // More changed keys than the view carries before it counts again.
    ['a hundred keystrokes', Array.from({ length: 100 }, (_, index) => setText(index % 2 === 0 ? 'b' : 'c', `typed ${String(index % 7)}`))],
  ])('%s: shows what a view counted afresh shows', (_, steps, filter = 'all') => {
    let items: readonly SelfMapItem[] = START;
    let view = mapViewOf(items, filter);
    for (const step of steps) {
      items = step(items);
      view = nextMapView(view, items, filter);
      expect(shown(view)).toEqual(shown(mapViewOf(items, filter)));
      expect(view.duplicates).toBe(countDuplicates(items));
    }
  });

  it('hands back the very groups an edit did not touch, and the same view for the same list', () => {
    const before = mapViewOf(START, 'all');
    const after = nextMapView(before, setText('e', 'changed')(START), 'all');
    expect(after.groups.map((group, index) => group === before.groups[index])).toEqual([true, true, false]);
    expect(nextMapView(after, after.items, 'all')).toBe(after);
    // A new filter draws its groups afresh, but a group with the same items stays the same object.
    const fearOnly = nextMapView(after, after.items, 'fear');
    expect(fearOnly.groups).toEqual([after.groups[1]]);
    expect(fearOnly.groups[0]).toBe(after.groups[1]);
  });
});
