// The JSON backup: the whole document in a small envelope, and the way back
// from such a file to a document this app can use.

import { isJsonObject } from '../document/json';
import { normalizeAppData } from '../document/normalize';
import type { AppData } from '../document/types';
import { checkBackupTree } from './backupShape';

export const BACKUP_FORMAT = 'nivra-backup';
export const BACKUP_MEDIA_TYPE = 'application/json';
export const MARKDOWN_MEDIA_TYPE = 'text/markdown;charset=utf-8';

/**
 * The largest file a restore reads: the backup of a document of about 100 MB,
 * twice what the save cycle is measured with, fits (pretty-printing adds
 * about half). A larger file is refused before it is read.
 */
export const MAX_BACKUP_BYTES = 150 * 1024 * 1024;

/** Why a file is not a backup; the codes are for the code, never shown. */
export type BackupFormatCode = 'not-json' | 'not-nivra';

export class BackupFormatError extends Error {
  constructor(readonly code: BackupFormatCode) {
    super(code === 'not-json' ? 'The file is not valid JSON.' : 'The file is not a Nivra backup.');
    this.name = 'BackupFormatError';
  }
}

/** The backup file's text: the document exactly as held, pretty-printed. */
export function buildBackup(data: AppData, at: Date = new Date()): string {
  return JSON.stringify({ format: BACKUP_FORMAT, exportedAt: at.toISOString(), data }, null, 2);
}

/** The date part of file names: the UTC day of the moment, year-month-day. */
function utcDay(at: Date): string {
  return at.toISOString().slice(0, 10);
}

export function backupFileName(at: Date): string {
  return `nivra-backup-${utcDay(at)}.json`;
}

export function markdownFileName(at: Date): string {
  return `nivra-export-${utcDay(at)}.md`;
}

function parseJson(text: string): unknown {
  try {
    return JSON.parse(text) as unknown;
  } catch {
    // Also a nesting too deep for the parser.
    throw new BackupFormatError('not-json');
  }
}

/**
 * The normalised document held by a backup file's text. Throws a
 * `BackupFormatError` for anything that is not a backup (also one whose tree
 * no document has), or the normalisation's own error for a document of a
 * newer schema. Nothing is changed anywhere.
 */
export function readBackup(text: string): AppData {
  const parsed = parseJson(text);
  if (!isJsonObject(parsed) || parsed.format !== BACKUP_FORMAT || !isJsonObject(parsed.data)) {
    throw new BackupFormatError('not-nivra');
  }
  if (!checkBackupTree(parsed.data)) throw new BackupFormatError('not-nivra');
  return normalizeAppData(parsed.data);
}
