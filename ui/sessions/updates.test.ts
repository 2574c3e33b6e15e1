import { describe, expect, it } from 'vitest';
import { defaultAppData } from '../document/defaults';
import { FIXED_NOW, checkUpdate, type UpdateCase } from '../document/testFixtures';
import type { AppData, SessionEntry } from '../document/types';
import { addSessionEntry, deleteSessionEntry, setRouteSummary, setSessionDone } from './updates';

const AT = FIXED_NOW.toISOString();
const EARLIER = '2026-02-01T00:00:00.000Z';
const note = (id: string, sessionId = 'fears'): SessionEntry => ({ id, sessionId, content: id, createdAt: EARLIER, updatedAt: EARLIER });
const doc = (parts: Partial<AppData> = {}): AppData => ({ ...defaultAppData(FIXED_NOW, 'en'), ...parts });
const anyEntryId = expect.stringMatching(/^entry_[0-9a-f-]{36}$/) as unknown;

const withNotes = doc({ sessionEntries: [note('entry_2'), note('entry_1')], completedSessions: { fears: EARLIER } });

describe('session updates', () => {
  it.each<UpdateCase>([
    [
      'stores a plain note trimmed, in front',
      withNotes,
      (data) => addSessionEntry(data, { sessionId: 'desires', content: '  A wish.\n' }, FIXED_NOW),
      {
        sessionEntries: [
          { id: anyEntryId, sessionId: 'desires', content: 'A wish.', createdAt: AT, updatedAt: AT } as never,
          ...withNotes.sessionEntries,
        ],
      },
    ],
    [
      'stores a reflected note with its reflection and suggestions',
      doc(),
      (data) =>
        addSessionEntry(
          data,
          { sessionId: 'fears', content: 'Afraid.', aiReflection: 'A mirror.', suggestedItems: [{ category: 'fear', text: 'Afraid', confidence: 'low', sourceSessionId: 'fears' }] },
          FIXED_NOW,
        ),
      {
        sessionEntries: [
          {
            id: anyEntryId, sessionId: 'fears', content: 'Afraid.', aiReflection: 'A mirror.',
            suggestedItems: [{ category: 'fear', text: 'Afraid', confidence: 'low', sourceSessionId: 'fears' }], createdAt: AT, updatedAt: AT,
          } as never,
        ],
      },
    ],
    ['stores nothing for a note of only white space', withNotes, (data) => addSessionEntry(data, { sessionId: 'fears', content: ' \n\t' }, FIXED_NOW), 'unchanged'],
    [
      'deletes only the chosen note and keeps the completion mark',
      withNotes,
      (data) => deleteSessionEntry(data, 'entry_2'),
      { sessionEntries: [note('entry_1')] },
    ],
    ['deletes nothing for an unknown note', withNotes, (data) => deleteSessionEntry(data, 'entry_9'), 'unchanged'],
    [
      'marks a session done at the given time',
      withNotes,
      (data) => setSessionDone(data, 'desires', true, FIXED_NOW),
      { completedSessions: { fears: EARLIER, desires: AT } },
    ],
    ['keeps the first time of a session marked done again', withNotes, (data) => setSessionDone(data, 'fears', true, FIXED_NOW), 'unchanged'],
    ['marks a session not done', withNotes, (data) => setSessionDone(data, 'fears', false, FIXED_NOW), { completedSessions: {} }],
    ['leaves a session that is not done alone', withNotes, (data) => setSessionDone(data, 'desires', false, FIXED_NOW), 'unchanged'],
    [
      'stores the route summary with its time',
      withNotes,
      (data) => setRouteSummary(data, { text: 'Route.', source: 'llm' }, FIXED_NOW),
      { routeSummary: { text: 'Route.', source: 'llm', createdAt: AT } },
    ],
    [
      'replaces an earlier route summary',
      doc({ routeSummary: { text: 'Old.', source: 'llm', createdAt: EARLIER } }),
      (data) => setRouteSummary(data, { text: 'New.', source: 'heuristic' }, FIXED_NOW),
      { routeSummary: { text: 'New.', source: 'heuristic', createdAt: AT } },
    ],
  ])('%s', checkUpdate);

  it('appends the route summary after the other keys when it is first written', () => {
    expect(Object.keys(setRouteSummary(doc(), { text: 'R', source: 'llm' }, FIXED_NOW)).at(-1)).toBe('routeSummary');
  });
});
