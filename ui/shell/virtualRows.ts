// Which elements a virtual list puts in the page: its drawn items in order,
// with blank space wherever items are left out, sized so that every drawn
// item stands exactly where it would in the whole list. The list's rows sit
// `gap` apart (the style sheet's row gap), spaces included.

export interface PlacedItem {
  readonly key: string | number | bigint;
  readonly index: number;
  /** Top of the item in the document (the list's top plus its place in it). */
  readonly start: number;
  readonly size: number;
}

export type Row =
  | { readonly kind: 'item'; readonly key: string; readonly index: number }
  | { readonly kind: 'space'; readonly key: string; readonly height: number };

/**
 * The rows for the drawn `items` (in index order) of a list starting at
 * `layout.top` in the document, whose whole height is `total`.
 */
export function rowsToDraw(items: readonly PlacedItem[], layout: { top: number; gap: number }, total: number): Row[] {
  const rows: Row[] = [];
  const { gap } = layout;
  // Where the next row would begin if it were put in now.
  let next = 0;
  const space = (height: number) => {
    // A space shorter than nothing cannot be drawn; the item then stands a little lower.
    if (height <= 0) return;
    rows.push({ kind: 'space', key: `space-${String(rows.length)}`, height });
    next += height + gap;
  };
  for (const item of items) {
    const top = item.start - layout.top;
    if (top > next + 0.5) space(top - next - gap);
    rows.push({ kind: 'item', key: String(item.key), index: item.index });
    next = top + item.size + gap;
  }
  // The list ends where the whole list would.
  if (total > next - gap + 0.5) space(total - next);
  return rows;
}
