// Where the document text is kept: the desktop host's encrypted data file,
// or the browser's local storage when the page runs without the host.

import { hasDesktopHost, invoke } from '../page/host';

export const LOCAL_STORAGE_KEY = 'nivra.local.prototype.v1';

export interface StorageBackend {
  readonly kind: 'browser' | 'encrypted';
  /** The stored document text, or undefined when nothing is stored. */
  load(): Promise<string | undefined>;
  /** Stores the text, replacing what was stored. */
  save(text: string): Promise<void>;
  clear(): Promise<void>;
}

export const encryptedBackend: StorageBackend = {
  kind: 'encrypted',
  async load() {
    const text: unknown = await invoke('load_data', {});
    if (text === null || text === undefined) return undefined;
    // Anything but text would otherwise be taken for "nothing stored" and
    // overwritten by a new document.
    if (typeof text !== 'string') throw new Error('The desktop host returned the stored data in an unknown form.');
    return text;
  },
  async save(json) {
    await invoke('save_data', { json });
  },
  async clear() {
    await invoke('clear_data', {});
  },
};

function localStorageArea(): Storage {
  const area = (globalThis as { localStorage?: Storage }).localStorage;
  if (!area) throw new Error('This browser offers no local storage for your data.');
  return area;
}

// Local storage works synchronously; the functions are async so that its
// failures (a full quota, storage turned off) arrive as rejections.
export const browserBackend: StorageBackend = {
  kind: 'browser',
  // eslint-disable-next-line @typescript-eslint/require-await
  async load() {
    return localStorageArea().getItem(LOCAL_STORAGE_KEY) ?? undefined;
  },
  // eslint-disable-next-line @typescript-eslint/require-await
  async save(text) {
    localStorageArea().setItem(LOCAL_STORAGE_KEY, text);
  },
  // eslint-disable-next-line @typescript-eslint/require-await
  async clear() {
    localStorageArea().removeItem(LOCAL_STORAGE_KEY);
  },
};

/** The mode is fixed for the life of the page, so this always gives the same backend. */
export function selectStorageBackend(): StorageBackend {
  return hasDesktopHost() ? encryptedBackend : browserBackend;
}
