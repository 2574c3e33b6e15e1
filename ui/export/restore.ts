// Restoring a backup file chosen by the user: everything that can refuse the
// file runs before the question, so an unusable file never leads to it.

import type { AppData } from '../document/types';
import type { TextTable } from '../i18n/languages';
import { failureMessage } from '../model/provider';
import { BackupFormatError, MAX_BACKUP_BYTES, readBackup } from './backup';

/**
 * How a restore attempt ended; none after a cancelled question. The line is
 * drawn from it in the language shown at the time, which a restored document
 * may just have changed.
 */
export type RestoreOutcome =
  | { readonly kind: 'restored' }
  | { readonly kind: 'notBackup' }
  | { readonly kind: 'failed'; readonly message: string }
  | undefined;

export function restoreLine(outcome: NonNullable<RestoreOutcome>, texts: TextTable['exportView']) {
  switch (outcome.kind) {
    case 'restored':
      return { tone: 'ok', text: texts.restored } as const;
    case 'notBackup':
      return { tone: 'error', text: texts.restoreNotBackup } as const;
    case 'failed':
      return { tone: 'error', text: outcome.message } as const;
  }
}

export interface RestoreSteps {
  readonly readText: () => Promise<string>;
  readonly confirm: (question: string) => boolean | Promise<boolean>;
  /**
   * Puts the restored document in place of the whole current one; false when
   * it could not be kept (the step was taken back and says why).
   */
  readonly replace: (data: AppData) => boolean | Promise<boolean>;
}

export async function restoreBackup(
  file: { readonly size: number },
  steps: RestoreSteps,
  question: string,
): Promise<RestoreOutcome> {
  let data: AppData;
  try {
    // A file this large is no backup of ours; reading it would only stall the page.
    if (file.size > MAX_BACKUP_BYTES) throw new BackupFormatError('not-nivra');
    data = readBackup(await steps.readText());
  } catch (failure) {
    return failure instanceof BackupFormatError ? { kind: 'notBackup' } : { kind: 'failed', message: failureMessage(failure) };
  }
  if (!(await steps.confirm(question))) return undefined;
  if (!(await steps.replace(data))) return undefined;
  return { kind: 'restored' };
}
