import { afterEach, describe, expect, it, vi } from 'vitest';
import { setDesktopHostForTests } from '../page/host';
import { LOCAL_STORAGE_KEY, browserBackend, encryptedBackend, selectStorageBackend } from './storage';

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
    setDesktopHostForTests(undefined);
    vi.unstubAllGlobals();
  });

  it('uses local storage under the fixed key in browser mode', async () => {
    const storage = memoryStorage();
    vi.stubGlobal('localStorage', storage);
    expect(selectStorageBackend()).toBe(browserBackend);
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
    vi.stubGlobal('localStorage', undefined);
    await expect(browserBackend.load()).rejects.toThrow('This browser offers no local storage for your data.');
  });

  it('calls the three host commands in desktop mode', async () => {
    const calls: unknown[] = [];
    let stored: unknown = null;
    setDesktopHostForTests({
      invoke: (command, args) => {
        calls.push([command, args]);
        if (command === 'save_data') return Promise.reject(new Error('Could not write the data file.'));
        return Promise.resolve(command === 'load_data' ? stored : null);
      },
      listen: () => () => undefined,
    });
    expect(selectStorageBackend()).toBe(encryptedBackend);
    expect(await encryptedBackend.load()).toBeUndefined();
    stored = '{"a":1}';
    expect(await encryptedBackend.load()).toBe('{"a":1}');
    await expect(encryptedBackend.save('{}')).rejects.toThrow('Could not write the data file.');
    await encryptedBackend.clear();
    expect(calls).toEqual([['load_data', {}], ['load_data', {}], ['save_data', { json: '{}' }], ['clear_data', {}]]);

    // Anything but text or null must not pass for "nothing stored".
    stored = { a: 1 };
    await expect(encryptedBackend.load()).rejects.toThrow('unknown form');
  });
});
