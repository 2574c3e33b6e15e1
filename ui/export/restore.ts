// Restoring a backup file chosen by the user: everything that can refuse the
// file runs before the question, so an unusable file never leads to it.

import type { AppData } from '../document/types';
import type { TextTable } from '../i18n/languages';
import { failureMessage } from '../model/provider';
import { BackupFormatError, MAX_BACKUP_BYTES, readBackup } from './backup';

/** The result line of a restore attempt; none after a cancelled question. */
export type RestoreLine = { readonly tone: 'ok' | 'error'; readonly text: string } | undefined;

export interface RestoreSteps {
  readonly readText: () => Promise<string>;
  readonly confirm: (question: string) => boolean | Promise<boolean>;
  /** Puts the restored document in place of the whole current one. */
  readonly replace: (data: AppData) => void;
}

export async function restoreBackup(
  file: { readonly size: number },
  steps: RestoreSteps,
  texts: TextTable['exportView'],
): Promise<RestoreLine> {
  let data: AppData;
  try {
    // A file this large is no backup of ours; reading it would only stall the page.
    if (file.size > MAX_BACKUP_BYTES) throw new BackupFormatError('not-nivra');
    data = readBackup(await steps.readText());
  } catch (failure) {
    const text = failure instanceof BackupFormatError ? texts.restoreNotBackup : failureMessage(failure);
    return { tone: 'error', text };
  }
  if (!(await steps.confirm(texts.restoreConfirm))) return undefined;
  steps.replace(data);
  return { tone: 'ok', text: texts.restored };
}
