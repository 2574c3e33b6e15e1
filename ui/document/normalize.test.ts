import { describe, expect, it } from 'vitest';
import { defaultAppData } from './defaults';
import { DocumentVersionError, normalizeAppData } from './normalize';
import { builtInSessions } from './sessions';
import { FIXED_NOW, dialog, report, version1Report } from './testFixtures';
import type { AppData } from './types';

const defaults = (): AppData => defaultAppData(FIXED_NOW, 'ru');
const normalize = (value: unknown) => normalizeAppData(value, defaults());
const fromText = (text: string) => normalize(JSON.parse(text));

describe('a new document', () => {
  it('has its keys in stored order and serialises without nulls', () => {
    const data = defaultAppData(FIXED_NOW, 'en');
    expect(Object.keys(data)).toEqual([
      'version', 'sessions', 'sessionEntries', 'completedSessions', 'selfMap', 'dialogs', 'dialogReports', 'settings',
    ]);
    expect(Object.keys(data.settings)).toEqual([
      'provider', 'ollamaEndpoint', 'ollamaModel', 'language', 'anonymizeDialogNames',
      'deleteRawDialogsAfterAnalysis', 'redactDialogs', 'dialogRetentionDays',
    ]);
    expect(data.selfMap).toEqual({ items: [], updatedAt: '2026-03-01T10:00:00.000Z' });
    expect(JSON.stringify(data)).not.toContain('null');
  });

  it('holds the seven built-in sessions in route order', () => {
    expect(builtInSessions.map((s) => s.id)).toEqual([
      'desires', 'fears', 'repeating_patterns', 'inner_parts', 'body_energy', 'future_simulation', 'small_next_step',
    ]);
    expect(builtInSessions.every((s) => s.prompts.length === 4 && s.createdAt === '2026-01-01T00:00:00.000Z')).toBe(true);
    expect(builtInSessions[5]?.ritual).toBe('Choose 2\u20134 variants and write one ordinary day in each future.');
  });
});

describe('normalizeAppData', () => {
  it.each([['null'], ['42'], ['"text"'], ['true'], ['[]'], ['[{"version":2}]']])(
    'turns the stored JSON %s into a fresh default document',
    (text) => {
      expect(fromText(text)).toEqual(defaults());
    },
  );

  it('leaves a current document in stored order byte for byte', () => {
    const stored: AppData = {
      ...defaults(),
      sessionEntries: [{ id: 'entry_1', sessionId: 'fears', content: 'x', createdAt: 'a', updatedAt: 'a' }],
      completedSessions: { fears: '2026-02-01T00:00:00.000Z' },
      dialogs: [dialog()],
      dialogReports: [report()],
      routeSummary: { text: 'Route', source: 'heuristic', createdAt: '2026-02-02T00:00:00.000Z' },
    };
    const text = JSON.stringify(stored);
    expect(JSON.stringify(fromText(text))).toBe(text);
  });

  it('carries unknown top-level keys and the route summary through, after the known keys', () => {
    const summary = { text: 'Route', source: 'llm', createdAt: '2026-02-02T00:00:00.000Z', extra: [1] };
    const data = normalize({ futureKey: { a: null }, routeSummary: summary, version: 2, settings: {} });
    expect(Object.keys(data).slice(-2)).toEqual(['futureKey', 'routeSummary']);
    expect(data).toMatchObject({ futureKey: { a: null }, routeSummary: summary });
  });

  it('always replaces the stored sessions by the built-in ones', () => {
    const data = normalize({ version: 2, sessions: [{ id: 'desires', title: 'Old title' }] });
    expect(data.sessions).toEqual(builtInSessions);
  });

  it.each([
    ['absent', {}],
    ['null', { sessionEntries: null, completedSessions: null, selfMap: null, dialogs: null, dialogReports: null }],
    ['of the wrong kind', { sessionEntries: 'x', completedSessions: [], selfMap: 3, dialogs: {}, dialogReports: true }],
  ])('fills lists and maps that are %s with empty ones', (_label, parts) => {
    const data = normalize({ version: 2, ...parts });
    expect(data).toEqual(defaults());
  });

  it('keeps well-formed lists as stored and mends a self map without items', () => {
    const entries = [{ id: 'entry_1', sessionId: 'fears', content: 'x', createdAt: 'a', updatedAt: 'a', anything: true }];
    const data = normalize({ version: 2, sessionEntries: entries, selfMap: { updatedAt: 'then', note: 1 } });
    expect(data.sessionEntries).toBe(entries);
    expect(data.selfMap).toEqual({ updatedAt: 'then', note: 1, items: [] });
  });
});

describe('schema versions', () => {
  it('refuses a newer schema with a message naming both versions', () => {
    const stored = { version: 3, sessionEntries: [{ id: 'entry_1' }] };
    const before = JSON.stringify(stored);
    expect(() => normalize(stored)).toThrow(
      new DocumentVersionError('This data was written by a newer Nivra (schema 3); this app understands up to 2.'),
    );
    expect(JSON.stringify(stored)).toBe(before);
  });

  it.each([[0], [-1], [1.5], [2.5]])('refuses the version %s, which has no migration', (version) => {
    expect(() => normalize({ version })).toThrow(
      `This data has an unknown schema version (${version}) and cannot be opened.`,
    );
  });

  it('treats a version that is not a number as version 1', () => {
    const data = normalize({ version: '2', dialogReports: [version1Report()] });
    expect(data.version).toBe(2);
    expect(data.dialogReports[0]?.source).toBe('heuristic');
  });
});

describe('migration from version 1', () => {
  const keptQuote = { messageId: 'msg_9', index: 9, participantId: 'p_ben', text: 'Kept' };
  const migrationCases: [string, Record<string, unknown>, Partial<AppData>][] = [
    [
      'adds an empty completion map',
      { sessionEntries: [] },
      { completedSessions: {} },
    ],
    [
      'keeps a stored completion map',
      { completedSessions: { desires: '2026-01-05T00:00:00.000Z' } },
      { completedSessions: { desires: '2026-01-05T00:00:00.000Z' } },
    ],
    [
      'marks reports as heuristic and quotes the cited messages of their dialog',
      { dialogs: [dialog()], dialogReports: [version1Report()] },
      {
        dialogs: [dialog()],
        dialogReports: [
          report({
            evidenceQuotes: {
              msg_2: { messageId: 'msg_2', index: 2, participantId: 'p_anna', timestamp: '15.01.23 14:30', text: 'Are you there?' },
              msg_1: { messageId: 'msg_1', index: 1, participantId: 'p_anna', text: 'Hello' },
            },
          }),
        ],
      },
    ],
    [
      'gives a report whose dialog is gone an empty set of quotes',
      { dialogs: [], dialogReports: [version1Report()] },
      { dialogReports: [report()] },
    ],
    [
      'keeps a source and quotes the report already has',
      { dialogReports: [version1Report({ source: 'llm', evidenceQuotes: { msg_9: keptQuote } })] },
      { dialogReports: [report({ source: 'llm', evidenceQuotes: { msg_9: keptQuote } })] },
    ],
    [
      'leaves entries that are not reports to the readers, which drop them',
      { dialogReports: [null, 'x'] },
      { dialogReports: [] },
    ],
  ];

  it.each(migrationCases)('%s', (_label, stored, expected) => {
    const data = normalize(stored);
    expect(data).toEqual({ ...defaults(), ...expected });
    expect(data.version).toBe(2);
  });

  it('quotes only messages the purged or shortened dialog still holds', () => {
    const long = 'x'.repeat(300);
    const stored = {
      version: 1,
      dialogs: [dialog({ parsedMessages: [{ id: 'msg_2', participantId: 'p_ben', text: long, sourceLine: 4 }] })],
      dialogReports: [version1Report()],
    };
    expect(normalize(stored).dialogReports[0]?.evidenceQuotes).toEqual({
      msg_2: { messageId: 'msg_2', index: 1, participantId: 'p_ben', text: `${'x'.repeat(280)}…` },
    });
  });
});
