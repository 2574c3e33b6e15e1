// Loading, saving and clearing the whole document through a storage backend.

import type { Language } from '../i18n/detectLanguage';
import { failureMessage } from '../common/failure';
import { defaultAppData } from './defaults';
import { documentText } from './jsonText';
import { normalizeAppData } from './normalize';
import { purgeExpiredDialogMessages } from './purge';
import type { StorageBackend } from './storage';
import type { AppData } from './types';

export interface StorageOptions {
  /** The backend of the page's mode. */
  readonly backend: StorageBackend;
  /** Where a run without the desktop host left its copy of the document; desktop mode only. */
  readonly browserCopy?: StorageBackend | undefined;
  readonly now?: Date;
}

function parseDocumentText(text: string): unknown {
  try {
    return JSON.parse(text);
  } catch (error) {
    throw new Error(`The stored data is not valid JSON: ${failureMessage(error)}`, { cause: error });
  }
}

/** A stored document text as a normalised document; rejects text that is not JSON or from a newer Nivra. */
export function documentFromText(text: string, now = new Date()): AppData {
  return normalizeAppData(parseDocumentText(text), defaultAppData(now));
}

/**
 * The document to start with: the stored one, normalised and purged, or a
 * new one. In desktop mode without a data file, a copy left in local storage
 * is moved into the encrypted store; the copy is removed only after the
 * encrypted save succeeded. Any failure rejects and nothing is written.
 */
export async function loadAppData(options: StorageOptions): Promise<AppData> {
  const { backend, browserCopy, now = new Date() } = options;
  let text = await backend.load();
  let movingBrowserCopy = false;
  if (text === undefined && backend.kind === 'encrypted' && browserCopy) {
    text = await browserCopy.load();
    movingBrowserCopy = text !== undefined;
  }
  if (text === undefined) return defaultAppData(now);
  const data = purgeExpiredDialogMessages(documentFromText(text, now), now);
  if (movingBrowserCopy) {
    await saveAppData(data, backend);
    await browserCopy?.clear();
  }
  return data;
}

/** Stores the document as one compact JSON text. */
export async function saveAppData(data: AppData, backend: StorageBackend): Promise<void> {
  // The document or its text is handed over before the first await, so saves
  // reach the backend in the order they were asked for.
  if (backend.saveDocument) await backend.saveDocument(data);
  else await backend.save(documentText(data));
}

/**
 * Removes all stored data, in desktop mode also any copy left in local
 * storage, and returns a new document for the caller to put in place.
 */
export async function clearAppData(options: StorageOptions & { readonly language?: Language }): Promise<AppData> {
  const { backend, browserCopy, now = new Date(), language } = options;
  await backend.clear();
  if (backend.kind === 'encrypted') await browserCopy?.clear();
  return defaultAppData(now, language);
}
