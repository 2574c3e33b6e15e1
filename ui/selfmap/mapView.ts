// What the Self Map page draws from the item list (the groups under the
// filter, the count per category, the number of duplicates), carried from
// one list to the next. A keystroke in a card replaces one item; the view
// after it is worked out from the view before in time independent of the
// map's size, so typing into a map of 10,000 items costs what it costs in a
// map of ten. Any other change (an item added, deleted, moved to another
// category, a new filter) is worked out afresh.

import type { SelfMapItem } from '../document/types';
import { duplicateKey } from '../domain/selfMap';
import { categoryCounts, visibleGroups, type CategoryCount, type CategoryFilter, type ItemGroup } from './view';

/** Keys changed since the full count, before it is counted again. */
const MOST_CHANGED_KEYS = 64;

export interface MapView {
  readonly items: readonly SelfMapItem[];
  readonly filter: CategoryFilter;
  readonly groups: readonly ItemGroup[];
  readonly counts: readonly CategoryCount[];
  /** Every copy beyond the first of each duplicate key. */
  readonly duplicates: number;
  /** Items per duplicate key as counted in full, and the changes since. Never changed in place. */
  readonly keys: { readonly counted: ReadonlyMap<string, number>; readonly changed: ReadonlyMap<string, number> };
}

export function mapViewOf(items: readonly SelfMapItem[], filter: CategoryFilter): MapView {
  const counted = new Map<string, number>();
  for (const item of items) {
    const key = duplicateKey(item);
    counted.set(key, (counted.get(key) ?? 0) + 1);
  }
  return {
    items,
    filter,
    groups: visibleGroups(items, filter),
    counts: categoryCounts(items),
    duplicates: items.length - counted.size,
    keys: { counted, changed: new Map() },
  };
}

/**
 * The view of `items` under `filter`. Groups whose items are the same as in
 * `previous` are handed back as the very same objects, so their lists are
 * not drawn again.
 */
export function nextMapView(previous: MapView | undefined, items: readonly SelfMapItem[], filter: CategoryFilter): MapView {
  if (previous === undefined) return mapViewOf(items, filter);
  if (previous.items === items && previous.filter === filter) return previous;
  const edited = previous.filter === filter ? oneItemEdited(previous.items, items) : undefined;
  if (edited === undefined) return withGroupsOf(previous, mapViewOf(items, filter));
  return afterEdit(previous, items, edited);
}

/** The place of the one item that became another object with the same id and category, if that is the only change. */
function oneItemEdited(before: readonly SelfMapItem[], after: readonly SelfMapItem[]): number | undefined {
  if (before.length !== after.length) return undefined;
  let found: number | undefined;
  for (let index = 0; index < after.length; index += 1) {
    if (before[index] === after[index]) continue;
    if (found !== undefined) return undefined;
    found = index;
  }
  if (found === undefined) return undefined;
  const old = before[found];
  const now = after[found];
  return old !== undefined && now !== undefined && old.id === now.id && old.category === now.category ? found : undefined;
}

function afterEdit(previous: MapView, items: readonly SelfMapItem[], index: number): MapView {
  const old = previous.items[index] as SelfMapItem;
  const now = items[index] as SelfMapItem;
  const groups = previous.groups.map((group) => {
    if (group.category !== now.category) return group;
    const place = group.items.indexOf(old);
    if (place < 0) return group;
    const groupItems = [...group.items];
    groupItems[place] = now;
    return { category: group.category, items: groupItems };
  });
  const oldKey = duplicateKey(old);
  const newKey = duplicateKey(now);
  if (oldKey === newKey) return { ...previous, items, groups };
  const { counted, changed } = previous.keys;
  const countOf = (key: string) => (counted.get(key) ?? 0) + (changed.get(key) ?? 0);
  // The edited item leaves a copy behind or stops being one; it becomes a copy or a first.
  const duplicates = previous.duplicates - (countOf(oldKey) > 1 ? 1 : 0) + (countOf(newKey) > 0 ? 1 : 0);
  const nextChanged = new Map(changed);
  nextChanged.set(oldKey, (changed.get(oldKey) ?? 0) - 1);
  nextChanged.set(newKey, (changed.get(newKey) ?? 0) + 1);
  const view = { ...previous, items, groups, duplicates, keys: { counted, changed: nextChanged } };
  return nextChanged.size > MOST_CHANGED_KEYS ? withGroupsOf(view, mapViewOf(items, previous.filter)) : view;
}

/** `next`, with each group that holds the same items as one of `previous` replaced by that very group. */
function withGroupsOf(previous: MapView, next: MapView): MapView {
  const groups = next.groups.map((group) => {
    const before = previous.groups.find((candidate) => candidate.category === group.category);
    return before !== undefined && sameItems(before.items, group.items) ? before : group;
  });
  return { ...next, groups };
}

function sameItems(left: readonly SelfMapItem[], right: readonly SelfMapItem[]): boolean {
  return left.length === right.length && left.every((item, index) => item === right[index]);
}
