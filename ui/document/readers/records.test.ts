import { describe, expect, it } from 'vitest';
import { readList, type ReadContext, type RecordReader } from './fields';
import { readDialog, readMessage, readParticipant, readReport, readSelfMapItem, readSessionEntry, readSuggestion } from './records';

const NOW = '2026-03-01T10:00:00.000Z';
const T1 = '2026-02-01T09:00:00.000Z';
const T2 = '2026-02-02T09:00:00.000Z';
const newId = (prefix: string) => expect.stringMatching(new RegExp(`^${prefix}_[0-9a-f-]{36}$`)) as unknown;

function context(): ReadContext {
  return { now: NOW, takenIds: new Set() };
}

function read<T>(reader: RecordReader<T>, record: Record<string, unknown>): T {
  return reader(record, context());
}

function without(record: Record<string, unknown>, key: string): Record<string, unknown> {
  return Object.fromEntries(Object.entries(record).filter(([name]) => name !== key));
}

type Case = [label: string, before: Record<string, unknown>, after: Record<string, unknown>];

const entry = { id: 'entry_1', sessionId: 'fears', content: 'Afraid.', createdAt: T1, updatedAt: T1 };
const item = { id: 'self_1', category: 'fear', text: 'Fear of asking', confidence: 'high', userEdited: true, createdAt: T1, updatedAt: T2 };
const suggestion = { category: 'desire', text: 'Rest', confidence: 'low', sourceSessionId: 'desires' };
const message = { id: 'msg_1', participantId: 'p_anna', text: 'Hi', sourceLine: 1 };
const participant = { id: 'p_anna', displayName: 'Anna', anonymizedName: 'Person A' };

describe.each<[string, RecordReader<unknown>, Case[]]>([
  [
    'session entries',
    readSessionEntry,
    [
      ['keeps unknown keys in place', { ...entry, mood: 'tired' }, { ...entry, mood: 'tired' }],
      ['takes a missing time from the other one', { id: 'entry_1', sessionId: 'fears', content: 'Afraid.', createdAt: T1 }, entry],
      ['stamps an entry without times with the time of reading', { ...entry, createdAt: null, updatedAt: 5 }, { ...entry, createdAt: NOW, updatedAt: NOW }],
      ['gives a note of the wrong kind its empty default', { ...entry, content: 42, sessionId: null }, { ...entry, content: '', sessionId: '' }],
      ['leaves out optional fields that are null or of the wrong kind', { ...entry, aiReflection: null, suggestedItems: 'none' }, entry],
      [
        'reads the suggestions and drops those that are not objects',
        { ...entry, aiReflection: 'A mirror.', suggestedItems: [7, { category: 'dream', text: 'Rest', confidence: 3 }] },
        { ...entry, aiReflection: 'A mirror.', suggestedItems: [{ category: 'open_question', text: 'Rest', confidence: 'low' }] },
      ],
    ],
  ],
  [
    'Self Map items',
    readSelfMapItem,
    [
      ['keeps a well-formed item', item, item],
      ['leaves out an unknown confidence, which then reads as low', { ...item, confidence: 'certain' }, without(item, 'confidence')],
      ['mends category, text and the edit mark', { ...item, category: 'dream', text: 5, userEdited: 'yes' }, { ...item, category: 'open_question', text: '', userEdited: false }],
      ['drops sources of the wrong kind', { ...item, sourceSessionId: 3, sourceReportId: 'report_1' }, { ...item, sourceReportId: 'report_1' }],
    ],
  ],
  [
    'suggestions',
    readSuggestion,
    [
      ['keeps a well-formed suggestion', suggestion, suggestion],
      ['fills category, text and confidence', { sourceReportId: 'report_1' }, { sourceReportId: 'report_1', category: 'open_question', text: '', confidence: 'low' }],
    ],
  ],
  [
    'messages',
    readMessage,
    [
      ['keeps a well-formed message', { ...message, timestamp: '15.01.23 14:30' }, { ...message, timestamp: '15.01.23 14:30' }],
      ['mends the line and leaves out a null time', { ...message, sourceLine: '2', timestamp: null }, { ...message, sourceLine: 0 }],
      ['gives a message without id a new one', { participantId: 'p_anna', text: 'Hi', sourceLine: 1 }, { ...message, id: newId('msg') }],
    ],
  ],
  [
    'participants',
    readParticipant,
    [
      ['leaves out a user mark that is not a boolean', { ...participant, isUser: 'true' }, participant],
      ['derives a missing id from the name', { displayName: 'Ben B.', anonymizedName: 'Person B' }, { displayName: 'Ben B.', anonymizedName: 'Person B', id: 'p_ben_b' }],
      ['names a participant without a name', { id: 'p_x' }, { id: 'p_x', displayName: 'Unknown', anonymizedName: '' }],
    ],
  ],
])('%s', (_kind, reader, cases) => {
  it.each(cases)('%s', (_label, before, after) => {
    const snapshot = JSON.stringify(before);
    expect(read(reader, before)).toStrictEqual(after);
    expect(JSON.stringify(before)).toBe(snapshot);
  });

  it('gives back a record that needs no mending as the same object', () => {
    // What a reader gives back is well-formed by definition.
    const [, , wellFormed] = cases[0] ?? [];
    if (wellFormed) expect(read(reader, wellFormed)).toBe(wellFormed);
  });
});

describe('dialogs', () => {
  const report = {
    format: 'whatsapp_android', dateOrder: 'day_first', dateOrderBasis: 'first_above_12', dateOrderLine: 2, clock: '24h',
    lines: 6, messages: 2, callMarkers: 0, continuationLines: 1, systemLines: 1, mediaMarkers: 0, emptyMessages: 0,
    blankLines: 1, unreadLines: 1, unreadSamples: [{ line: 1, excerpt: 'Header' }], participants: [{ participantId: 'p_anna', messages: 2 }],
  };
  const dialog = {
    id: 'dialog_1', title: 'Chat', sourceType: 'plain_text', parsedMessages: [message], participants: [participant],
    redactionCounts: { phone: 1 }, createdAt: T1, updatedAt: T1, deleteRawAfterAnalysis: false,
  };

  it.each<Case>([
    ['keeps a well-formed dialog', dialog, dialog],
    [
      'empties lists of the wrong kind and keeps to the privacy defaults',
      { ...dialog, parsedMessages: 'gone', participants: null, sourceType: 'fax', deleteRawAfterAnalysis: 'no' },
      { ...dialog, parsedMessages: [], participants: [], sourceType: 'manual_paste', deleteRawAfterAnalysis: true },
    ],
    [
      'keeps only counts of known kinds and leaves out counts of the wrong kind',
      { ...dialog, redactionCounts: { phone: 1, fax: 2, email: '3' } },
      { ...dialog, redactionCounts: { phone: 1 } },
    ],
    [
      'leaves out optional fields of the wrong kind',
      { ...dialog, redactionCounts: [], rawText: null, userParticipantId: 4, messagesPurgedAt: false },
      without(dialog, 'redactionCounts'),
    ],
    [
      'drops messages that are not objects and reads the others',
      { ...dialog, parsedMessages: [null, message, 'x', { ...message, id: 'msg_2', sourceLine: null }] },
      { ...dialog, parsedMessages: [message, { ...message, id: 'msg_2', sourceLine: 0 }] },
    ],
    [
      'keeps participant ids unique within the dialog',
      { ...dialog, participants: [participant, { displayName: 'Anna', anonymizedName: 'Person B' }, { displayName: 'Anna' }] },
      {
        ...dialog,
        participants: [
          participant,
          { displayName: 'Anna', anonymizedName: 'Person B', id: 'p_anna_2' },
          { displayName: 'Anna', id: 'p_anna_3', anonymizedName: '' },
        ],
      },
    ],
    ['keeps a well-formed import report', { ...dialog, importReport: report }, { ...dialog, importReport: report }],
    ['leaves out an import report that is no object', { ...dialog, importReport: [report] }, dialog],
    [
      'reads a malformed import report with defaults: unknown names left out, bad counts 0',
      {
        ...dialog,
        importReport: {
          ...report, format: 'fax', dateOrder: 'sideways', dateOrderLine: -3, clock: 13, lines: '9', messages: 1.5,
          unreadSamples: [null, { line: 'x' }], participants: 'all', shouted: true,
        },
      },
      {
        ...dialog,
        importReport: {
          ...without(without(without(report, 'dateOrder'), 'dateOrderLine'), 'clock'),
          format: 'manual_paste', lines: 0, messages: 0, unreadSamples: [{ line: 0, excerpt: '' }], participants: [], shouted: true,
        },
      },
    ],
  ])('%s', (_label, before, after) => {
    expect(read(readDialog, before)).toStrictEqual(after);
  });

  it('gives back a well-formed dialog and its lists without copying', () => {
    expect(read(readDialog, dialog)).toBe(dialog);
    const withReport = { ...dialog, importReport: report };
    expect(read(readDialog, withReport)).toBe(withReport);
  });
});

describe('reports', () => {
  const quote = { messageId: 'msg_1', index: 1, participantId: 'p_anna', text: 'Hi' };
  const pattern = { id: 'pattern_1', title: 'Waiting', hypothesis: 'Maybe.', confidence: 'medium', evidenceMessageIds: ['msg_1'] };
  const moment = { id: 'moment_1', title: 'No answer', description: '', messageIds: ['msg_1'] };
  const report = {
    id: 'report_1', dialogImportId: 'dialog_1', focus: ['conflict'], title: 'Dialog Mirror · Chat', summary: 'S.',
    patterns: [pattern], conflictCycles: [], needsAndBoundaries: [], repairMoments: [moment], closenessMoments: [],
    ruptureMoments: [], userCommunicationNotes: ['Direct.'], openQuestions: [], possibleSelfMapItems: [],
    createdAt: T1, source: 'llm', evidenceQuotes: { msg_1: quote },
  };

  it.each<Case>([
    ['keeps a well-formed report', report, report],
    [
      'drops focus keys, notes and evidence ids that do not fit',
      { ...report, focus: ['conflict', 'gossip', 3], userCommunicationNotes: ['Direct.', false], openQuestions: 'Why?', patterns: [{ ...pattern, evidenceMessageIds: ['msg_1', 2] }] },
      { ...report, focus: ['conflict'], openQuestions: [], patterns: [pattern] },
    ],
    [
      'reads the findings, mending enumerations and filling defaults',
      {
        ...report,
        patterns: ['junk', { title: 'Waiting', hypothesis: 'Maybe.', confidence: 'sure' }],
        conflictCycles: [{ id: 'cycle_1', title: 'Loop', steps: ['ask', null], possibleTrigger: null, evidenceMessageIds: [] }],
        needsAndBoundaries: [{ id: 'need_1', category: 'wish', text: 'Closeness', confidence: 'low', evidenceMessageIds: [] }],
        repairMoments: null,
        ruptureMoments: [{ id: 'moment_2', title: 'Silence', messageIds: ['msg_1'] }],
      },
      {
        ...report,
        patterns: [{ title: 'Waiting', hypothesis: 'Maybe.', confidence: 'low', id: newId('pattern'), evidenceMessageIds: [] }],
        conflictCycles: [{ id: 'cycle_1', title: 'Loop', steps: ['ask'], evidenceMessageIds: [], possibleProtectiveStrategies: [] }],
        needsAndBoundaries: [{ id: 'need_1', category: 'need', text: 'Closeness', confidence: 'low', evidenceMessageIds: [], whose: 'unclear' }],
        repairMoments: [],
        ruptureMoments: [{ id: 'moment_2', title: 'Silence', messageIds: ['msg_1'], description: '' }],
      },
    ],
    [
      'drops quotes that are not objects and names a quote by the id it is stored under',
      { ...report, evidenceQuotes: { msg_1: quote, msg_2: { index: '2', participantId: 'p_ben', text: 'Later.' }, msg_3: 'gone' } },
      { ...report, evidenceQuotes: { msg_1: quote, msg_2: { index: 0, participantId: 'p_ben', text: 'Later.', messageId: 'msg_2' } } },
    ],
    [
      'gives quotes, source and time their defaults',
      { ...report, evidenceQuotes: null, source: 'model', createdAt: undefined },
      { ...report, evidenceQuotes: {}, source: 'heuristic', createdAt: NOW },
    ],
  ])('%s', (_label, before, after) => {
    expect(read(readReport, before)).toStrictEqual(after);
  });

  it('gives back a well-formed report as the same object', () => {
    expect(read(readReport, report)).toBe(report);
  });

  it('keeps a quote stored under the id "__proto__" as an own key', () => {
    const stored = JSON.parse('{"__proto__": {"index": 1, "participantId": "p", "text": "t"}}') as unknown;
    const result = read(readReport, { ...report, evidenceQuotes: stored });
    expect(Object.keys(result.evidenceQuotes)).toEqual(['__proto__']);
    expect(Object.getPrototypeOf(result.evidenceQuotes)).toBe(Object.prototype);
  });
});

describe('readList', () => {
  it('gives back a list that needs no mending as the same list', () => {
    const list = [entry, { ...entry, id: 'entry_2' }];
    expect(readList(list, readSessionEntry, context())).toBe(list);
  });

  it('drops elements that are not objects and keeps the order of the rest', () => {
    const list = [null, entry, 42, 'a note', [], { ...entry, id: 'entry_2' }, true];
    expect(readList(list, readSessionEntry, context())).toEqual([entry, { ...entry, id: 'entry_2' }]);
  });

  it('gives a missing, empty or repeated id a new one, so each element can be changed alone', () => {
    const list = [entry, { ...entry, content: 'Copy.' }, { ...entry, id: '' }, { ...entry, id: 7 }];
    const ids = readList(list, readSessionEntry, context()).map((read) => read.id);
    expect(ids).toEqual(['entry_1', newId('entry'), newId('entry'), newId('entry')]);
    expect(new Set(ids).size).toBe(4);
  });

  it.each([[null], ['text'], [{ 0: entry }]])('reads %j as an empty list', (value) => {
    expect(readList(value, readSessionEntry, context())).toEqual([]);
  });
});
