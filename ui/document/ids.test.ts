import { describe, expect, it } from 'vitest';
import { makeId } from './ids';

describe('makeId', () => {
  it('joins the prefix and a random version-4 UUID', () => {
    const ids = new Set(Array.from({ length: 50 }, () => makeId('entry')));
    expect(ids.size).toBe(50);
    for (const id of ids) expect(id).toMatch(/^entry_[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
  });

  it('falls back to the base-36 digits of a random fraction without a UUID generator', () => {
    const words = [0xffffffff, 0x12345678];
    const source = { getRandomValues: (array: Uint32Array) => { array.set(words); return array; } };
    const id = makeId('msg', source);
    expect(id).toMatch(/^msg_[0-9a-z]+$/);
    expect(Number.parseInt(id.slice(4, 10), 36)).toBeGreaterThan(0);
    expect(makeId('self', {})).toMatch(/^self_[0-9a-z]+$/);
  });
});
