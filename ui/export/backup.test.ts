import { describe, expect, it } from 'vitest';
import { defaultAppData } from '../document/defaults';
import { FIXED_NOW, dialog, importReport, report, version1Report } from '../document/testFixtures';
import type { AppData } from '../document/types';
import { BackupFormatError, backupFileName, buildBackup, markdownFileName, readBackup } from './backup';
import { MAX_BACKUP_DEPTH } from './backupShape';

function fullDocument(): AppData {
  const base = defaultAppData(FIXED_NOW, 'ru');
  return {
    ...base,
    sessionEntries: [
      { id: 'entry_1', sessionId: 'fears', content: 'Line one\nline two', aiReflection: 'Maybe.', createdAt: '2026-02-01T00:00:00.000Z', updatedAt: '2026-02-01T00:00:00.000Z' },
    ],
    completedSessions: { desires: '2026-02-02T00:00:00.000Z' },
    selfMap: {
      items: [{ id: 'self_1', category: 'value', text: 'Rest matters', userEdited: true, createdAt: '2026-02-03T00:00:00.000Z', updatedAt: '2026-02-03T00:00:00.000Z' }],
      updatedAt: '2026-02-03T00:00:00.000Z',
    },
    dialogs: [dialog({ importReport: importReport() })],
    dialogReports: [report()],
    settings: { ...base.settings, provider: 'ollama', ollamaModel: 'mistral-nemo', dialogRetentionDays: 0 },
    routeSummary: { text: 'A route.', source: 'heuristic', createdAt: '2026-02-04T00:00:00.000Z' },
  };
}

function backupOf(data: unknown): string {
  return JSON.stringify({ format: 'nivra-backup', exportedAt: FIXED_NOW.toISOString(), data });
}

function refusal(text: string): unknown {
  try {
    readBackup(text);
  } catch (failure) {
    return failure;
  }
  return undefined;
}

describe('buildBackup', () => {
  it('wraps the document as held, pretty-printed with two blanks, format first', () => {
    const data = fullDocument();
    const text = buildBackup(data, FIXED_NOW);
    expect(text).toBe(JSON.stringify({ format: 'nivra-backup', exportedAt: '2026-03-01T10:00:00.000Z', data }, null, 2));
    expect(text.startsWith('{\n  "format": "nivra-backup",\n  "exportedAt": "2026-03-01T10:00:00.000Z",\n  "data": {\n    "version": 2,')).toBe(true);
  });

  it('reads back as the same document, unknown top-level keys included', () => {
    const data = { ...fullDocument(), laterFeature: { kept: [1, 2] } } as AppData;
    expect(readBackup(buildBackup(data))).toEqual(data);
  });

  it('names files by the UTC day of the click', () => {
    const justAfterMidnightInBerlin = new Date('2026-03-06T23:30:00.000Z');
    expect(backupFileName(justAfterMidnightInBerlin)).toBe('nivra-backup-2026-03-06.json');
    expect(markdownFileName(justAfterMidnightInBerlin)).toBe('nivra-export-2026-03-06.md');
  });
});

describe('readBackup', () => {
  it.each([
    ['text that is not JSON', 'not a backup', 'not-json'],
    ['bytes of a binary file', '\u0089PNG\r\n\u001a\n\u0000\u0000\u0000\rIHDR', 'not-json'],
    ['an empty file', '', 'not-json'],
    ['a list', '[]', 'not-nivra'],
    ['a number', '42', 'not-nivra'],
    ['null', 'null', 'not-nivra'],
    ['another kind marker', JSON.stringify({ format: 'other-backup', data: {} }), 'not-nivra'],
    ['the marker without data', JSON.stringify({ format: 'nivra-backup' }), 'not-nivra'],
    ['data that is text', backupOf('{"version":2}'), 'not-nivra'],
    ['data that is null', backupOf(null), 'not-nivra'],
    ['data that is a list', backupOf([]), 'not-nivra'],
  ])('refuses %s with a BackupFormatError', (_, text, code) => {
    const failure = refusal(text);
    expect(failure).toBeInstanceOf(BackupFormatError);
    expect((failure as BackupFormatError).code).toBe(code);
  });

  it('migrates a version-1 document', () => {
    const data = readBackup(backupOf({ dialogs: [dialog()], dialogReports: [version1Report()] }));
    expect(data.version).toBe(2);
    expect(data.completedSessions).toEqual({});
    expect(data.dialogReports[0]?.source).toBe('heuristic');
    expect(data.dialogReports[0]?.evidenceQuotes).toHaveProperty('msg_2');
  });

  it('refuses a newer schema with the normalisation message, not as a non-backup', () => {
    const failure = refusal(backupOf({ version: 3 }));
    expect(failure).not.toBeInstanceOf(BackupFormatError);
    expect((failure as Error).message).toBe(
      'This data was written by a newer Nivra (schema 3); this app understands up to 2.',
    );
  });
});

describe('readBackup with a hostile document', () => {
  const nested = (depth: number): unknown => {
    let value: unknown = 'bottom';
    for (let level = 0; level < depth; level += 1) value = [value];
    return value;
  };
  const proto = '{"format":"nivra-backup","data":{"selfMap":{"items":[],"updatedAt":"x","__proto__":{"polluted":true}}}}';

  it.each([
    ['prototype keys', proto],
    ['a constructor key at the top', backupOf({ constructor: { prototype: {} } })],
    ['nesting deeper than any record', backupOf({ laterFeature: nested(MAX_BACKUP_DEPTH + 5) })],
    ['nesting deep enough to exhaust a recursive walk', `{"format":"nivra-backup","data":{"deep":${'['.repeat(200_000)}${']'.repeat(200_000)}}}`],
  ])('refuses %s as not a backup', (_, text) => {
    const failure = refusal(text);
    expect(failure).toBeInstanceOf(BackupFormatError);
    expect(({} as Record<string, unknown>).polluted).toBeUndefined();
  });

  it('reads odd records the way every load does, keeping what can be read', () => {
    const entry = fullDocument().sessionEntries[0];
    const data = readBackup(backupOf({ ...fullDocument(), sessionEntries: [1, null, entry] }));
    expect(data.sessionEntries).toEqual([entry]);
  });

  it('accepts a long text', () => {
    const long = 'x'.repeat(5_000_000);
    const data = readBackup(backupOf({ ...fullDocument(), routeSummary: { text: long, source: 'llm', createdAt: 'x' } }));
    expect(data.routeSummary?.text).toHaveLength(5_000_000);
  });
});
