// Small documents shared by the tests of this folder.

import { expect } from 'vitest';
import type { AppData, DialogImport, DialogReport, ImportReport, ParsedMessage } from './types';

export const FIXED_NOW = new Date('2026-03-01T10:00:00.000Z');

export function message(id: string, text: string, timestamp?: string): ParsedMessage {
  return { id, participantId: 'p_anna', text, ...(timestamp === undefined ? {} : { timestamp }), sourceLine: 1 };
}

/** The import report of a short WhatsApp export with a header line it could not read. */
export function importReport(overrides: Partial<ImportReport> = {}): ImportReport {
  return {
    format: 'whatsapp_android',
    dateOrder: 'day_first',
    dateOrderBasis: 'first_above_12',
    dateOrderLine: 3,
    clock: '24h',
    lines: 4,
    messages: 2,
    callMarkers: 0,
    continuationLines: 0,
    systemLines: 1,
    mediaMarkers: 0,
    emptyMessages: 0,
    blankLines: 0,
    unreadLines: 1,
    unreadSamples: [{ line: 1, excerpt: 'Chat header' }],
    participants: [{ participantId: 'p_anna', messages: 2 }],
    ...overrides,
  };
}

export function dialog(overrides: Partial<DialogImport> = {}): DialogImport {
  return {
    id: 'dialog_1',
    title: 'Chat',
    sourceType: 'plain_text',
    parsedMessages: [message('msg_1', 'Hello'), message('msg_2', 'Are you there?', '15.01.23 14:30')],
    participants: [{ id: 'p_anna', displayName: 'Anna', anonymizedName: 'Person A' }],
    rawText: 'Anna: Hello\nAnna: Are you there?',
    createdAt: '2026-01-01T00:00:00.000Z',
    updatedAt: '2026-01-01T00:00:00.000Z',
    deleteRawAfterAnalysis: false,
    ...overrides,
  };
}

export function report(overrides: Partial<DialogReport> = {}): DialogReport {
  return {
    id: 'report_1',
    dialogImportId: 'dialog_1',
    focus: ['conflict'],
    title: 'Dialog Mirror · Chat',
    summary: 'A summary.',
    patterns: [{ id: 'pattern_1', title: 'Waiting', hypothesis: 'Maybe.', confidence: 'low', evidenceMessageIds: ['msg_2'] }],
    conflictCycles: [],
    needsAndBoundaries: [],
    repairMoments: [{ id: 'moment_1', title: 'Greeting', description: '', messageIds: ['msg_1', 'msg_2'] }],
    closenessMoments: [],
    ruptureMoments: [],
    userCommunicationNotes: [],
    openQuestions: [],
    possibleSelfMapItems: [],
    createdAt: '2026-01-02T00:00:00.000Z',
    source: 'heuristic',
    evidenceQuotes: {},
    ...overrides,
  };
}

/** A report as version 1 stored it: no `source`, no quotes. */
export function version1Report(overrides: Record<string, unknown> = {}): Record<string, unknown> {
  const stored = Object.entries(report()).filter(([key]) => key !== 'source' && key !== 'evidenceQuotes');
  return { ...Object.fromEntries(stored), ...overrides };
}

/** A table row for a document update: the document before, the update, and what changes or `'unchanged'`. */
export type UpdateCase = [label: string, before: AppData, update: (data: AppData) => AppData, after: Partial<AppData> | 'unchanged'];

/** Runs one row: the update leaves its input alone and gives the same document when nothing changes. */
export function checkUpdate(...[, before, update, after]: UpdateCase): void {
  const snapshot = JSON.stringify(before);
  const result = update(before);
  if (after === 'unchanged') expect(result).toBe(before);
  else expect(result).toStrictEqual({ ...before, ...after });
  expect(JSON.stringify(before)).toBe(snapshot);
}
