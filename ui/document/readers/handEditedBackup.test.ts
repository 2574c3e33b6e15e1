// A backup edited by hand: lists hold nulls, numbers, texts and objects of
// the wrong shape. It opens, shows what can be read, and is written back
// without losing a member the app does not know.

import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { defaultAppData } from '../defaults';
import { normalizeAppData } from '../normalize';
import type { AppData } from '../types';

const NOW = new Date('2026-03-01T10:00:00.000Z');
const backup = JSON.parse(readFileSync(new URL('testdata/hand-edited-backup.json', import.meta.url), 'utf8')) as { data: unknown };
const open = (stored: unknown): AppData => normalizeAppData(stored, defaultAppData(NOW, 'en'));
const anyId = (prefix: string) => expect.stringMatching(new RegExp(`^${prefix}_[0-9a-f-]{36}$`)) as unknown;

describe('a hand-edited backup', () => {
  const data = open(backup.data);

  it('shows every note, item, dialog and report that can be read', () => {
    expect(data.sessionEntries.map(({ id, sessionId, content }) => ({ id, sessionId, content }))).toEqual([
      { id: 'entry_a', sessionId: 'fears', content: 'Afraid of asking.' },
      { id: anyId('entry'), sessionId: 'desires', content: 'Copied entry, same id.' },
      { id: anyId('entry'), sessionId: 'desires', content: 'No id, no times.' },
    ]);
    expect(data.sessionEntries[2]).toMatchObject({
      createdAt: NOW.toISOString(),
      updatedAt: NOW.toISOString(),
      suggestedItems: [{ category: 'open_question', text: 'Wanting rest', confidence: 'low' }],
    });
    expect(data.sessionEntries[2]).not.toHaveProperty('aiReflection');
    expect(data.selfMap.items.map(({ id, text, confidence }) => ({ id, text, confidence }))).toEqual([
      { id: 'self_a', text: 'Fear of asking', confidence: undefined },
      { id: 'self_b', text: '', confidence: 'high' },
    ]);
    expect(data.selfMap.items[0]).toMatchObject({ userEdited: false, updatedAt: '2026-02-01T09:05:00.000Z' });
    expect(data.dialogs.map((dialog) => [dialog.title, dialog.parsedMessages.length, dialog.participants.map((p) => p.id)])).toEqual([
      ['Chat with Ben', 2, ['p_anna', 'p_ben', 'p_ben_b']],
      ['', 0, []],
    ]);
    expect(data.dialogs[0]).toMatchObject({ redactionCounts: { phone: 1 }, deleteRawAfterAnalysis: true, userParticipantId: 'p_anna' });
    expect(data.dialogReports).toHaveLength(1);
    expect(data.dialogReports[0]).toMatchObject({
      focus: ['conflict'],
      source: 'heuristic',
      patterns: [{ id: 'pattern_1', evidenceMessageIds: ['msg_2'] }],
      conflictCycles: [{ id: anyId('cycle'), steps: ['ask', 'retreat'], possibleProtectiveStrategies: [], evidenceMessageIds: [] }],
      needsAndBoundaries: [{ category: 'need', whose: 'unclear' }],
      repairMoments: [],
      ruptureMoments: [{ description: '' }],
      userCommunicationNotes: ['You ask directly.'],
      openQuestions: [],
      evidenceQuotes: {
        msg_1: { messageId: 'msg_1', index: 1 },
        msg_2: { messageId: 'msg_2', index: 0, text: 'Later.' },
      },
    });
  });

  it('keeps every member it does not know, and what lies outside the lists', () => {
    expect(data.sessionEntries[0]).toHaveProperty('mood', 'tired');
    expect(data.selfMap.items[0]).toHaveProperty('pinned', true);
    expect(data.dialogs[0]).toHaveProperty('colour', 'blue');
    expect(data.dialogReports[0]).toHaveProperty('reviewed', true);
    expect(data).toMatchObject({
      notesFromAnotherTool: { kept: [1, null] },
      routeSummary: { text: 'Kept as written.' },
      completedSessions: { fears: '2026-02-03T10:00:00.000Z' },
    });
  });

  it('is written back in a form that opens to the same document', () => {
    const written = JSON.stringify(data);
    expect(JSON.stringify([data.sessionEntries, data.selfMap, data.dialogs, data.dialogReports])).not.toContain('null');
    const reopened = open(JSON.parse(written));
    expect(reopened).toEqual(data);
    expect(JSON.stringify(reopened)).toBe(written);
  });
});
