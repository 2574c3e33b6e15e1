import { describe, expect, it } from 'vitest';
import { changedMembers, changesBody } from './changedMembers';

// What the host does with a change set: the base's unchanged member texts and
// the sent ones, in the sent order.
function splice(baseText: string, body: string): string {
  const base = JSON.parse(baseText) as Record<string, unknown>;
  const { order, members } = JSON.parse(body) as { order: string[]; members: Record<string, unknown> };
  const parts = order.map((name) => `${JSON.stringify(name)}:${JSON.stringify(Object.hasOwn(members, name) ? members[name] : base[name])}`);
  return `{${parts.join(',')}}`;
}

describe('changed members', () => {
  const shared = { items: [{ text: 'Привет 🌱' }] };
  const base = { version: 2, selfMap: shared, dialogs: [1, 2], settings: { language: 'de' } };

  it.each([
    ['nothing changed', base, [], ['version', 'selfMap', 'dialogs', 'settings']],
    ['one member replaced', { ...base, selfMap: { items: [] } }, ['selfMap'], ['version', 'selfMap', 'dialogs', 'settings']],
    ['a member added and one removed', { version: 2, selfMap: shared, dialogs: base.dialogs, routeSummary: { text: 'x' } }, ['routeSummary'], ['version', 'selfMap', 'dialogs', 'routeSummary']],
    ['an equal but new value', { ...base, dialogs: [1, 2] }, ['dialogs'], ['version', 'selfMap', 'dialogs', 'settings']],
    ['an unset optional member', { ...base, routeSummary: undefined }, [], ['version', 'selfMap', 'dialogs', 'settings']],
    ['odd member names', { ...base, '"\\\n': 1, '\uD800': 'lone' }, ['"\\\n', '\uD800'], ['version', 'selfMap', 'dialogs', 'settings', '"\\\n', '\uD800']],
  ])('%s', (_, next, changed, order) => {
    const changes = changedMembers(base, next);
    expect(changes.members.map(([name]) => name)).toEqual(changed);
    expect(changes.order).toEqual(order);
    expect(splice(JSON.stringify(base), changesBody(7, changes))).toBe(JSON.stringify(next));
  });

  it('writes a body the host reads', () => {
    const body = changesBody(3, changedMembers(base, { ...base, version: 3 }));
    expect(body).toBe('{"generation":3,"order":["version","selfMap","dialogs","settings"],"members":{"version":3}}');
    expect(JSON.parse(body)).toMatchObject({ generation: 3, members: { version: 3 } });
  });
});
