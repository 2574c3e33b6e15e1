import { defaultRangeExtractor, useWindowVirtualizer, type Range, type Virtualizer } from '@tanstack/react-virtual';
import { flushSync } from 'react-dom';
import {
  memo,
  useCallback,
  useEffect,
  useImperativeHandle,
  useLayoutEffect,
  useRef,
  useState,
  type KeyboardEvent,
  type ReactNode,
  type Ref,
} from 'react';
import { FOCUSABLE } from './focusKeeper';
import { rowsToDraw } from './virtualRows';

/** Where focus goes in a revealed item: its first or last control, or the element a selector finds. */
export type RevealTarget = 'first' | 'last' | { readonly selector: string };

/** What a page may ask of one of its long lists. */
export interface VirtualListHandle {
  /**
   * Draws the item with this id, scrolls it into view and moves focus to its
   * first control, its last, or the element of the item a selector names;
   * answers false when the list has no such item.
   */
  revealItem(id: string, focus?: RevealTarget): boolean;
}

export interface VirtualListProps<Item> {
  readonly items: readonly Item[];
  readonly itemKey: (item: Item) => string;
  /** Draws one item; called only for the items drawn. */
  readonly renderItem: (item: Item) => ReactNode;
  /** The height of an item not yet drawn, in pixels. */
  readonly estimateSize: number;
  /** Classes of the list element (its row gap is read from the style sheet). */
  readonly className?: string;
  readonly ref?: Ref<VirtualListHandle> | undefined;
}

/** Items drawn beyond each edge of the window. */
const OVERSCAN = 3;

/**
 * A long list of cards in the page's own scroll that draws only the items in
 * view plus a few on each side, in document order, so keyboard and screen
 * reader order stay the order on screen. The first and last items and the
 * item holding focus are always drawn: Tab into the list from before or after
 * it lands where it would in the whole list, and a focused card that scrolls
 * out of view keeps its focus. Tab from an item to a neighbour not drawn
 * draws it and moves there.
 */
function VirtualListBody<Item>({ items, itemKey, renderItem, estimateSize, className, ref }: VirtualListProps<Item>) {
  const list = useRef<HTMLDivElement>(null);
  const [layout, setLayout] = useState({ top: 0, gap: 0 });
  // The item holding focus, by id, with where it was last seen in the list.
  const [focused, setFocused] = useState<{ id: string; index: number }>();
  const focusedIndex = focused === undefined ? -1 : indexOfItem(items, itemKey, focused);

  const self = useRef<Virtualizer<Window, Element>>(null);
  const virtualizer = useWindowVirtualizer({
    count: items.length,
    estimateSize: () => estimateSize,
    getItemKey: useStableKeys(items, itemKey),
    overscan: OVERSCAN,
    gap: layout.gap,
    scrollMargin: layout.top,
    rangeExtractor: (range: Range) => pinned(range, focusedIndex, self.current === null || inView(self.current, range)),
    initialRect: { width: window.innerWidth, height: window.innerHeight },
  });

  useLayoutEffect(() => {
    self.current = virtualizer;
  }, [virtualizer]);

  // Where the list starts in the document and the gap between its rows, read
  // again after each drawing and whenever the page's size changes (content
  // above the list grew or shrank).
  const measure = useCallback(() => {
    const element = list.current;
    if (element === null) return;
    const top = Math.round(element.getBoundingClientRect().top + window.scrollY);
    const gap = Number.parseFloat(getComputedStyle(element).rowGap) || 0;
    setLayout((current) => (current.top === top && current.gap === gap ? current : { top, gap }));
  }, []);
  useLayoutEffect(measure);
  useEffect(() => {
    // Every browser the page runs in has it; a test's document may not.
    if (typeof ResizeObserver === 'undefined') return undefined;
    const observer = new ResizeObserver(measure);
    observer.observe(document.body);
    return () => {
      observer.disconnect();
    };
  }, [measure]);

  // Draws the item at `index` (pinned as the focused one), then moves focus
  // to its first or last control, which the browser scrolls into view.
  // Answers false when the item is not there or holds no control.
  const reveal = useCallback(
    (index: number, focus: RevealTarget, options?: FocusOptions) => {
      const item = items[index];
      if (item === undefined) return false;
      flushSync(() => {
        setFocused({ id: itemKey(item), index });
      });
      const row = list.current?.querySelector<HTMLElement>(`:scope > [data-index="${String(index)}"]`);
      const controls = row === null || row === undefined ? [] : [...row.querySelectorAll<HTMLElement>(FOCUSABLE)];
      const control =
        typeof focus === 'object' ? (row?.querySelector<HTMLElement>(focus.selector) ?? undefined) : focus === 'first' ? controls[0] : controls.at(-1);
      if (row === null || row === undefined || control === undefined) return false;
      if (options?.preventScroll === true) row.scrollIntoView({ block: 'center' });
      control.focus(options);
      return true;
    },
    [items, itemKey],
  );

  useImperativeHandle(
    ref,
    () => ({
      revealItem: (id, focus = 'first') => reveal(items.findIndex((item) => itemKey(item) === id), focus, { preventScroll: true }),
    }),
    [items, itemKey, reveal],
  );

  const onFocus = (event: { target: EventTarget }) => {
    const row = event.target instanceof Element ? event.target.closest<HTMLElement>('[data-index]') : null;
    const item = row === null ? undefined : items[Number(row.dataset.index)];
    if (item === undefined || row?.parentElement !== list.current) return;
    const index = Number(row.dataset.index);
    setFocused((current) => (current?.index === index && current.id === itemKey(item) ? current : { id: itemKey(item), index }));
  };
  // Once focus has settled somewhere else, the card no longer needs to stay
  // drawn. (When the window itself loses focus, the card keeps it.)
  const onBlur = () => {
    window.setTimeout(() => {
      if (!(list.current?.contains(document.activeElement) ?? false)) setFocused(undefined);
    }, 0);
  };

  // Tab from the last control of an item to the next item (or Shift+Tab from
  // the first to the one before) when that item is not drawn: draw it and
  // move there, as Tab would in the whole list.
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key !== 'Tab' || event.altKey || event.ctrlKey || event.metaKey) return;
    const row = event.target instanceof Element ? event.target.closest<HTMLElement>('[data-index]') : null;
    if (row === null || row.parentElement !== list.current) return;
    const controls = [...row.querySelectorAll<HTMLElement>(FOCUSABLE)];
    const atEdge = event.shiftKey ? controls[0] === event.target : controls.at(-1) === event.target;
    const neighbour = Number(row.dataset.index) + (event.shiftKey ? -1 : 1);
    const sibling = event.shiftKey ? row.previousElementSibling : row.nextElementSibling;
    const drawn = sibling instanceof HTMLElement && sibling.dataset.index === String(neighbour);
    if (!atEdge || drawn || neighbour < 0 || neighbour >= items.length) return;
    if (reveal(neighbour, event.shiftKey ? 'last' : 'first')) event.preventDefault();
  };

  const rows = rowsToDraw(virtualizer.getVirtualItems(), layout, virtualizer.getTotalSize());
  return (
    <div ref={list} className={className} role="list" onFocus={onFocus} onBlur={onBlur} onKeyDown={onKeyDown} data-virtual-list="">
      {rows.map((row) =>
        row.kind === 'space' ? (
          <div key={row.key} className="virtual-space" aria-hidden="true" style={{ height: row.height }} />
        ) : (
          <div
            key={row.key}
            ref={virtualizer.measureElement}
            data-index={row.index}
            role="listitem"
            aria-setsize={items.length}
            aria-posinset={row.index + 1}
          >
            {renderItem(items[row.index] as Item)}
          </div>
        ),
      )}
    </div>
  );
}

/**
 * The virtualiser's key of each index, the same function for as long as the
 * keys stay the same: a new one makes it place every item again, which a
 * keystroke in one card of a long list (a new list, the same keys) must not.
 */
function useStableKeys<Item>(items: readonly Item[], itemKey: (item: Item) => string): (index: number) => string | number {
  const [keyed, setKeyed] = useState(() => keysOf(items, itemKey));
  if (keyed.items === items && keyed.itemKey === itemKey) return keyed.getItemKey;
  const next = keyed.itemKey === itemKey && sameKeys(keyed.items, items, itemKey) ? { ...keyed, items } : keysOf(items, itemKey);
  setKeyed(next);
  return next.getItemKey;
}

function keysOf<Item>(items: readonly Item[], itemKey: (item: Item) => string) {
  return {
    items,
    itemKey,
    getItemKey: (index: number): string | number => {
      const item = items[index];
      return item === undefined ? index : itemKey(item);
    },
  };
}

function sameKeys<Item>(before: readonly Item[], after: readonly Item[], itemKey: (item: Item) => string): boolean {
  if (before === after) return true;
  if (before.length !== after.length) return false;
  for (let index = 0; index < after.length; index += 1) {
    const old = before[index] as Item;
    const now = after[index] as Item;
    if (old !== now && itemKey(old) !== itemKey(now)) return false;
  }
  return true;
}

/** The id's place in the list: where it was last time if still there, else looked up. */
function indexOfItem<Item>(items: readonly Item[], itemKey: (item: Item) => string, focused: { id: string; index: number }): number {
  const there = items[focused.index];
  if (there !== undefined && itemKey(there) === focused.id) return focused.index;
  return items.findIndex((item) => itemKey(item) === focused.id);
}

/**
 * Whether the range reaches into the window or half a window beyond it (a
 * list far above or below the window still has a range: its last or first
 * items).
 */
function inView(virtualizer: Virtualizer<Window, Element>, range: Range): boolean {
  const offset = virtualizer.scrollOffset ?? 0;
  const height = virtualizer.scrollRect?.height ?? window.innerHeight;
  const first = virtualizer.measurementsCache[range.startIndex];
  const last = virtualizer.measurementsCache[range.endIndex];
  return first !== undefined && last !== undefined && first.start < offset + 1.5 * height && last.end > offset - 0.5 * height;
}

/** The range in view and a few items beyond, plus the first and last items and the focused one. */
function pinned(range: Range, focusedIndex: number, listInView: boolean): number[] {
  const indexes = new Set(listInView ? defaultRangeExtractor(range) : []);
  if (range.count > 0) {
    indexes.add(0);
    indexes.add(range.count - 1);
  }
  if (focusedIndex >= 0 && focusedIndex < range.count) indexes.add(focusedIndex);
  return [...indexes].sort((a, b) => a - b);
}

export const VirtualList = memo(VirtualListBody) as typeof VirtualListBody;
