// Everything the page takes from where it runs, in one object built once at
// start-up: the desktop host's bridge or the plain browser. Screens reach it
// through `usePlatform()`; tests hand in `fakePlatform(...)`.

import type { PageLifecycle } from '../document/keeper';
import type { StorageBackend } from '../document/storage';
import type { ModelTransport } from '../model/transport';
import type { SnapshotStore } from './snapshots';
import type { DataKeyState } from './host';

export type Mode = 'desktop' | 'browser';

/** The stores handed to load, save and clear (see document/persistence.ts). */
export interface PlatformStorage {
  readonly backend: StorageBackend;
  /** Where a browser-mode run left its copy; only the desktop platform has one. */
  readonly browserCopy?: StorageBackend | undefined;
}

/** The desktop data key, for the recovery code and a start whose key was lost. */
export interface DataKeyAccess {
  /** Where the data file and its key stand, and the folder the file is in. */
  state(): Promise<{ readonly state: DataKeyState; readonly folder: string }>;
  /** The stored key as a recovery code. */
  recoveryCode(): Promise<string>;
  /** Stores a key once it has opened the data file; false when it does not open it. */
  recover(key: Uint8Array): Promise<boolean>;
  /** Moves a data file that no stored key opens aside; answers its new path. */
  moveAside(): Promise<string>;
}

export interface Platform {
  /** Fixed for the life of the page. */
  readonly mode: Mode;
  readonly storage: PlatformStorage;
  /** How the Ollama provider reaches the local server. */
  readonly models: ModelTransport;
  /** When pending changes must be written at once. */
  readonly lifecycle: PageLifecycle;
  /** The webview's modal OK/Cancel question; true for OK. */
  confirm(message: string): boolean | Promise<boolean>;
  /** Offers generated text to the user as a file to save. */
  offerDownload(fileName: string, text: string, mimeType: string): void;
  /** The text of a file the user chose. */
  readFileAsText(file: File): Promise<string>;
  /** Copies of the stored document kept before destructive steps; desktop mode only. */
  readonly snapshots?: SnapshotStore | undefined;

  /** The data key; browser mode keeps its data unencrypted and has none. */
  readonly dataKey?: DataKeyAccess | undefined;
  /** Opens the print dialog; the print stylesheet shows only what is marked for print. */
  print(): void;
}
