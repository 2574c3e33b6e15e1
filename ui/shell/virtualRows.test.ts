import { describe, expect, it } from 'vitest';
import { rowsToDraw, type PlacedItem, type Row } from './virtualRows';

/** Lays the rows out as a grid with the gap would: the top of each item, and the list's height. */
function laidOut(rows: readonly Row[], sizes: ReadonlyMap<number, number>, gap: number): { tops: Map<number, number>; height: number } {
  const tops = new Map<number, number>();
  let y = 0;
  rows.forEach((row, position) => {
    if (position > 0) y += gap;
    if (row.kind === 'item') {
      tops.set(row.index, y);
      y += sizes.get(row.index) ?? 0;
    } else {
      y += row.height;
    }
  });
  return { tops, height: y };
}

describe('the rows a virtual list draws', () => {
  const top = 500;
  const gap = 10;
  // Ten items of 100 px each, 10 px apart: item i starts at 110 i, the list is 1,090 px high.
  const placed = (index: number): PlacedItem => ({ key: `k${String(index)}`, index, start: top + index * 110, size: 100 });
  const sizes = new Map(Array.from({ length: 10 }, (_, index) => [index, 100]));
  const total = 1090;

  it.each([
    ['every item', [0, 1, 2, 3, 4, 5, 6, 7, 8, 9]],
    ['a run in the middle', [4, 5, 6]],
    ['the first and last items around a run, and a pinned one far off', [0, 3, 4, 5, 9]],
    ['only the first', [0]],
    ['only the last', [9]],
    ['neighbours across a gap of one', [2, 4]],
  ])('puts each drawn item where it stands in the whole list: %s', (_, indexes) => {
    const rows = rowsToDraw(indexes.map(placed), { top, gap }, total);
    const { tops, height } = laidOut(rows, sizes, gap);
    expect(height).toBe(total);
    expect([...tops]).toEqual(indexes.map((index) => [index, index * 110]));
    expect(rows.filter((row) => row.kind === 'item').map((row) => row.index)).toEqual(indexes);
  });

  it('draws an empty list as nothing', () => {
    expect(rowsToDraw([], { top, gap }, 0)).toEqual([]);
  });
});
