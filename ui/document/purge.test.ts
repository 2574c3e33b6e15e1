import { describe, expect, it } from 'vitest';
import { defaultAppData } from './defaults';
import { purgeExpiredDialogMessages } from './purge';
import { FIXED_NOW, dialog, report } from './testFixtures';
import type { AppData, DialogImport } from './types';

const HOUR_MS = 3_600_000;
const ago = (hours: number) => new Date(FIXED_NOW.getTime() - hours * HOUR_MS).toISOString();

function documentWith(dialogs: DialogImport[], dialogRetentionDays = 30): AppData {
  const base = defaultAppData(FIXED_NOW, 'en');
  return { ...base, dialogs, dialogReports: [report()], settings: { ...base.settings, dialogRetentionDays } };
}

describe('purgeExpiredDialogMessages', () => {
  it('empties a dialog imported exactly 30 days ago and keeps its other fields', () => {
    const old = dialog({ createdAt: ago(30 * 24) });
    const data = documentWith([old]);
    const result = purgeExpiredDialogMessages(data, FIXED_NOW);
    expect(result.dialogs[0]).toEqual({ ...old, rawText: undefined, parsedMessages: [], messagesPurgedAt: FIXED_NOW.toISOString() });
    expect(result.dialogs[0]).not.toHaveProperty('rawText');
    expect(Object.keys(result.dialogs[0] ?? {}).at(-1)).toBe('messagesPurgedAt');
    expect(result.dialogReports).toBe(data.dialogReports);
    expect(data.dialogs[0]).toBe(old);
  });

  it.each([
    ['imported 29 days and 23 hours ago', dialog({ createdAt: ago(30 * 24 - 1) }), 30],
    ['purged before', dialog({ createdAt: ago(900 * 24), parsedMessages: [], messagesPurgedAt: ago(800 * 24) }), 30],
    ['without messages', dialog({ createdAt: ago(900 * 24), parsedMessages: [] }), 30],
    ['with an unreadable import time', dialog({ createdAt: 'yesterday' }), 30],
    ['under retention 0', dialog({ createdAt: ago(10_000 * 24) }), 0],
    ['under a negative retention', dialog({ createdAt: ago(10_000 * 24) }), -7],
  ])('leaves a dialog %s alone and returns the same document', (_label, kept, days) => {
    const data = documentWith([kept], days);
    expect(purgeExpiredDialogMessages(data, FIXED_NOW)).toBe(data);
  });

  it('purges only the expired dialogs of a mixed list, in place in the list', () => {
    const fresh = dialog({ id: 'dialog_new', createdAt: ago(24) });
    const old = dialog({ id: 'dialog_old', createdAt: ago(8 * 24) });
    const result = purgeExpiredDialogMessages(documentWith([fresh, old], 7), FIXED_NOW);
    expect(result.dialogs.map((d) => [d.id, d.parsedMessages.length])).toEqual([['dialog_new', 2], ['dialog_old', 0]]);
    expect(result.dialogs[0]).toBe(fresh);
  });
});
