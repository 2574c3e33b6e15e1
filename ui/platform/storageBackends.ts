// The two storage backends: the desktop host's encrypted data file, and the
// browser's local storage when the page runs without the host.

import { LOCAL_STORAGE_KEY, type StorageBackend } from '../document/storage';
import type { Bridge } from './host';

/**
 * The encrypted data file behind the host's three storage commands; with
 * `saveDocument` (see changedMemberSaves.ts) documents are saved through the
 * host's save bodies instead of `save_data`.
 */
export function encryptedBackend(bridge: Bridge, saveDocument?: (data: object) => Promise<void>): StorageBackend {
  return {
    kind: 'encrypted',
    ...(saveDocument && { saveDocument }),
    async load() {
      const text: unknown = await bridge.invoke('load_data', {});
      if (text === null || text === undefined) return undefined;
      // Anything but text would otherwise be taken for "nothing stored" and
      // overwritten by a new document.
      if (typeof text !== 'string') throw new Error('The desktop host returned the stored data in an unknown form.');
      return text;
    },
    async save(json) {
      await bridge.invoke('save_data', { json });
    },
    async clear() {
      await bridge.invoke('clear_data', {});
    },
  };
}

/** The page's local storage, or undefined where the browser offers none or refuses access. */
function localStorageArea(): Storage | undefined {
  try {
    return (globalThis as { localStorage?: Storage | null }).localStorage ?? undefined;
  } catch {
    return undefined;
  }
}

// Local storage works synchronously; the functions are async so that its
// failures (a full quota) arrive as rejections. Without local storage nothing
// can be stored there, so there is nothing to load or remove either.
export const browserBackend: StorageBackend = {
  kind: 'browser',
  // eslint-disable-next-line @typescript-eslint/require-await
  async load() {
    return localStorageArea()?.getItem(LOCAL_STORAGE_KEY) ?? undefined;
  },
  // eslint-disable-next-line @typescript-eslint/require-await
  async save(text) {
    const area = localStorageArea();
    if (!area) throw new Error('This browser offers no local storage for your data.');
    area.setItem(LOCAL_STORAGE_KEY, text);
  },
  // eslint-disable-next-line @typescript-eslint/require-await
  async clear() {
    localStorageArea()?.removeItem(LOCAL_STORAGE_KEY);
  },
};
