import { describe, expect, it } from 'vitest';
import { changedMemberSaves } from './changedMemberSaves';
import type { BodyCommand } from './host';

/** A host that splices change sets like the real one, and can be told to fail. */
function fakeHost() {
  const host = {
    text: undefined as string | undefined,
    generation: 0,
    hasBase: false,
    sent: [] as BodyCommand[],
    fail: undefined as string | undefined,
    forget: () => { host.generation += 1; host.hasBase = false; },
    send: (command: BodyCommand, body: string): Promise<unknown> => {
      host.sent.push(command);
      if (host.fail !== undefined) { host.forget(); return Promise.resolve({ error: host.fail, whole: false }); }
      if (command === 'save_data') {
        host.text = body;
        host.generation += 1;
        host.hasBase = true;
        return Promise.resolve({ generation: host.generation });
      }
      const { generation, order, members } = JSON.parse(body) as { generation: number; order: string[]; members: Record<string, unknown> };
      if (!host.hasBase || generation !== host.generation) return Promise.resolve({ error: 'stale', whole: true });
      const saved = JSON.parse(host.text ?? '{}') as Record<string, unknown>;
      host.text = `{${order.map((name) => `${JSON.stringify(name)}:${JSON.stringify(name in members ? members[name] : saved[name])}`).join(',')}}`;
      host.generation += 1;
      return Promise.resolve({ generation: host.generation });
    },
  };
  return host;
}

describe('saves of changed members', () => {
  it('sends the whole document first, then only changes, and the host ends with the same text', async () => {
    const host = fakeHost();
    const save = changedMemberSaves(host.send);
    let doc = { a: [1], b: { text: 'Привет' }, c: 'x' };
    await save(doc);
    doc = { ...doc, b: { text: 'Grüße' } };
    // Issued together: the second waits for the first one's answer.
    const second = save(doc);
    const third = save((doc = { ...doc, c: 'y' }));
    await Promise.all([second, third]);
    expect(host.sent).toEqual(['save_data', 'save_changes', 'save_changes']);
    expect(host.text).toBe(JSON.stringify(doc));
  });

  it('answers a lost base with a whole save, and a failure with a whole save next time', async () => {
    const host = fakeHost();
    const save = changedMemberSaves(host.send);
    await save({ a: 1 });
    host.forget();
    await save({ a: 2 });
    expect(host.sent).toEqual(['save_data', 'save_changes', 'save_data']);
    expect(host.text).toBe('{"a":2}');

    host.fail = 'Could not write the data file.';
    await expect(save({ a: 3 })).rejects.toThrow('Could not write the data file.');
    host.fail = undefined;
    host.sent.length = 0;
    await save({ a: 3, b: 4 });
    expect(host.sent).toEqual(['save_data']);
    expect(host.text).toBe('{"a":3,"b":4}');
  });

  it('turns a failed request or an odd answer into a host error', async () => {
    const broken = changedMemberSaves(() => Promise.reject(new TypeError('Load failed')));
    await expect(broken({ a: 1 })).rejects.toMatchObject({ name: 'HostCommandError', message: 'Load failed' });
    const odd = changedMemberSaves(() => Promise.resolve({ generation: 'x' }));
    await expect(odd({ a: 1 })).rejects.toThrow('The desktop host answered the save in an unknown form.');
  });
});
