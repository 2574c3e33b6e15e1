// The retention rule: messages of dialogs older than the retention period are
// removed at start. Reports keep their evidence quotes.

import type { AppData, DialogImport } from './types';

const DAY_MS = 86_400_000;

function isExpired(dialog: DialogImport, retentionMs: number, now: Date): boolean {
  if (dialog.messagesPurgedAt !== undefined || dialog.parsedMessages.length === 0) return false;
  const createdAt = Date.parse(dialog.createdAt);
  // An unreadable import time never counts as old: the messages would be lost on a guess.
  if (Number.isNaN(createdAt)) return false;
  return now.getTime() - createdAt >= retentionMs;
}

function purged(dialog: DialogImport, now: Date): DialogImport {
  const copy: { -readonly [Key in keyof DialogImport]: DialogImport[Key] } = { ...dialog, parsedMessages: [] };
  delete copy.rawText;
  copy.messagesPurgedAt = now.toISOString();
  return copy;
}

/**
 * Empties the messages and drops the raw text of every dialog that is at
 * least `dialogRetentionDays` days old; 0 or less keeps them. Returns the
 * same document when nothing expired.
 */
export function purgeExpiredDialogMessages(data: AppData, now: Date): AppData {
  const days = data.settings.dialogRetentionDays;
  if (!(days > 0)) return data;
  const retentionMs = days * DAY_MS;
  const dialogs = data.dialogs.map((dialog) => (isExpired(dialog, retentionMs, now) ? purged(dialog, now) : dialog));
  const changed = dialogs.some((dialog, position) => dialog !== data.dialogs[position]);
  return changed ? { ...data, dialogs } : data;
}
