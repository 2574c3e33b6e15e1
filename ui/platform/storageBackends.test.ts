import { afterEach, describe, expect, it, vi } from 'vitest';
import { LOCAL_STORAGE_KEY } from '../document/storage';
import { bridgeTo } from './host';
import { browserBackend, encryptedBackend } from './storageBackends';

function memoryStorage(): Storage {
  const values = new Map<string, string>();
  return {
    get length() { return values.size; },
    key: (index) => [...values.keys()][index] ?? null,
    getItem: (key) => values.get(key) ?? null,
    setItem: (key, value) => { values.set(key, value); },
    removeItem: (key) => { values.delete(key); },
    clear: () => { values.clear(); },
  };
}

describe('storage backends', () => {
  afterEach(() => {
    vi.unstubAllGlobals();
  });

  it('uses local storage under the fixed key in browser mode', async () => {
    const storage = memoryStorage();
    vi.stubGlobal('localStorage', storage);
    expect(await browserBackend.load()).toBeUndefined();
    await browserBackend.save('{"version":2}');
    expect(storage.getItem(LOCAL_STORAGE_KEY)).toBe('{"version":2}');
    expect(await browserBackend.load()).toBe('{"version":2}');
    await browserBackend.clear();
    expect(storage.length).toBe(0);
  });

  it('turns a local storage failure into a rejection', async () => {
    const full = memoryStorage();
    full.setItem = () => { throw new Error('The quota has been exceeded.'); };
    vi.stubGlobal('localStorage', full);
    await expect(browserBackend.save('x')).rejects.toThrow('The quota has been exceeded.');
  });

  it('finds nothing to load or remove without local storage, and cannot save there', async () => {
    vi.stubGlobal('localStorage', undefined);
    expect(await browserBackend.load()).toBeUndefined();
    await browserBackend.clear();
    await expect(browserBackend.save('x')).rejects.toThrow('This browser offers no local storage for your data.');
    Object.defineProperty(globalThis, 'localStorage', {
      configurable: true,
      get: () => { throw new Error('The operation is insecure.'); },
    });
    expect(await browserBackend.load()).toBeUndefined();
    Reflect.deleteProperty(globalThis, 'localStorage');
  });

  it('calls the three host commands in desktop mode', async () => {
    const calls: unknown[] = [];
    let stored: unknown = null;
    const backend = encryptedBackend(bridgeTo({
      invoke: (command, args) => {
        calls.push([command, args]);
        if (command === 'save_data') return Promise.reject(new Error('Could not write the data file.'));
        return Promise.resolve(command === 'load_data' ? stored : null);
      },
      listen: () => () => undefined,
    }));
    expect(await backend.load()).toBeUndefined();
    stored = '{"a":1}';
    expect(await backend.load()).toBe('{"a":1}');
    await expect(backend.save('{}')).rejects.toThrow('Could not write the data file.');
    await backend.clear();
    expect(calls).toEqual([['load_data', {}], ['load_data', {}], ['save_data', { json: '{}' }], ['clear_data', {}]]);

    // Anything but text or null must not pass for "nothing stored".
    stored = { a: 1 };
    await expect(backend.load()).rejects.toThrow('unknown form');
  });
});
