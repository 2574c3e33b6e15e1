import { describe, expect, it } from 'vitest';
import { bridgeTo, injectedDesktopHost, type DesktopHost } from './host';

describe('host bridge client', () => {
  it('finds no host when none is injected', () => {
    expect(injectedDesktopHost()).toBeUndefined();
  });

  it('passes arguments through and turns a rejection into the host text', async () => {
    const calls: [string, object][] = [];
    const fake: DesktopHost = {
      invoke: (command, args) => {
        calls.push([command, args]);
        return command === 'save_data' ? Promise.reject(new Error('Could not write the data file.')) : Promise.resolve('{}');
      },
      listen: () => () => undefined,
    };
    const bridge = bridgeTo(fake);
    await expect(bridge.invoke('load_data', {})).resolves.toBe('{}');
    await expect(bridge.invoke('save_data', { json: 'x' })).rejects.toThrow('Could not write the data file.');
    await expect(bridge.invoke('save_data', { json: 'x' })).rejects.toHaveProperty('name', 'HostCommandError');
    expect(calls).toEqual([['load_data', {}], ['save_data', { json: 'x' }], ['save_data', { json: 'x' }]]);
  });

  it('hands listeners the payload and returns the unsubscribe', () => {
    const handlers = new Set<(e: { event: string; payload: unknown }) => void>();
    const bridge = bridgeTo({
      invoke: () => Promise.resolve(null),
      listen: (_event, handler) => { handlers.add(handler); return () => handlers.delete(handler); },
    });
    const seen: unknown[] = [];
    const stop = bridge.listen('ollama-pull-progress', (e) => seen.push(e.payload.status));
    for (const h of handlers) h({ event: 'ollama-pull-progress', payload: { model: 'm', status: 'pulling', completed: null, total: null } });
    stop();
    expect(handlers.size).toBe(0);
    expect(seen).toEqual(['pulling']);
  });
});
