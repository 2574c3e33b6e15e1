// Where the document text is kept: the desktop host's encrypted data file,
// or the browser's local storage when the page runs without the host. The
// backends themselves are platform code (see platform/storageBackends.ts).

export const LOCAL_STORAGE_KEY = 'nivra.local.prototype.v1';

export interface StorageBackend {
  readonly kind: 'browser' | 'encrypted';
  /** The stored document text, or undefined when nothing is stored. */
  load(): Promise<string | undefined>;
  /** Stores the text, replacing what was stored. */
  save(text: string): Promise<void>;
  /**
   * Stores the document itself, replacing what was stored with exactly
   * `JSON.stringify(data)`; offered by a backend that can send only what
   * changed since its last save. Saves are stored in the order they are asked for.
   */
  saveDocument?(data: object): Promise<void>;
  clear(): Promise<void>;
}
