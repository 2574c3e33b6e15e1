import { describe, expect, it } from 'vitest';
import { builtInSessions } from '../document/sessions';
import type { SessionEntry } from '../document/types';
import { doneCount, initialSessionId, nextSession, notesOf } from './route';

const AT = '2026-03-01T10:00:00.000Z';
const ids = builtInSessions.map((session) => session.id);
const allDone = Object.fromEntries(ids.map((id) => [id, AT]));

describe('session route', () => {
  it.each([
    ['nothing done opens the first', {}, 'desires'],
    ['sessions 1 and 2 done open the third', { desires: AT, fears: AT }, 'repeating_patterns'],
    ['all seven done open the first', allDone, 'desires'],
    ['a gap is found before later done sessions', { desires: AT, repeating_patterns: AT }, 'fears'],
  ])('%s', (_name, completed, selected) => {
    expect(initialSessionId(builtInSessions, completed)).toBe(selected);
  });

  it('counts only the route sessions as done and has no next after the seventh', () => {
    expect(doneCount(builtInSessions, { desires: AT, unknown_session: AT })).toBe(1);
    expect(doneCount(builtInSessions, allDone)).toBe(7);
    expect(nextSession(builtInSessions, 'desires')?.id).toBe('fears');
    expect(nextSession(builtInSessions, 'small_next_step')).toBeUndefined();
  });

  it("lists a session's notes newest first, keeping list order for equal times", () => {
    const note = (id: string, sessionId: string, createdAt: string): SessionEntry => ({ id, sessionId, content: id, createdAt, updatedAt: createdAt });
    const entries = [
      note('a', 'fears', '2026-01-01T00:00:00.000Z'),
      note('b', 'desires', '2026-01-03T00:00:00.000Z'),
      note('c', 'fears', '2026-01-02T00:00:00.000Z'),
      note('d', 'fears', '2026-01-02T00:00:00.000Z'),
    ];
    expect(notesOf(entries, 'fears').map((entry) => entry.id)).toEqual(['c', 'd', 'a']);
  });
});
