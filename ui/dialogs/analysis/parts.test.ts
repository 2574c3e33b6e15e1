import { describe, expect, it } from 'vitest';
import { splitDialogIntoParts } from './parts';
import { texts } from './testing/fixtures';

const asMessages = (list: readonly string[]) => list.map((text) => ({ text }));

describe('splitDialogIntoParts', () => {
  it.each([
    ['no messages', [], []],
    ['100 messages of 30 characters: one part of cost 7000', texts(100, 30), [{ start: 0, end: 100 }]],
    ['121 short messages: 120 and 1', texts(121, 10), [{ start: 0, end: 120 }, { start: 120, end: 121 }]],
    ['five of 2000 characters: 1540 each, the fifth would pass 7000', texts(5, 2000), [{ start: 0, end: 4 }, { start: 4, end: 5 }]],
    ['one message far above the cost limit stays a part of its own', texts(1, 50_000), [{ start: 0, end: 1 }]],
    ['101 messages of 30 characters: the 101st would cost 7070', texts(101, 30), [{ start: 0, end: 100 }, { start: 100, end: 101 }]],
  ])('%s', (_, list, parts) => {
    expect(splitDialogIntoParts(asMessages(list))).toEqual(parts);
  });

  it('covers every message once, in order, within both limits', () => {
    const lengths = Array.from({ length: 2000 }, (_, index) => (index * 7919) % 2600);
    const list = lengths.map((length) => 'y'.repeat(length));
    const parts = splitDialogIntoParts(asMessages(list));
    expect(parts[0]?.start).toBe(0);
    expect(parts.at(-1)?.end).toBe(list.length);
    parts.forEach((part, index) => {
      if (index > 0) expect(part.start).toBe(parts[index - 1]?.end);
      const cost = lengths.slice(part.start, part.end).reduce((sum, length) => sum + Math.min(length, 1500) + 40, 0);
      expect(part.end - part.start).toBeGreaterThanOrEqual(1);
      expect(part.end - part.start).toBeLessThanOrEqual(120);
      expect(cost).toBeLessThanOrEqual(7000);
    });
  });
});
