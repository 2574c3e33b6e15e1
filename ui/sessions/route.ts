// What the sessions page reads from the document: which session to open,
// progress, and each session's notes and status.

import type { SessionDefinition, SessionEntry, Timestamp } from '../document/types';

type Completed = Readonly<Record<string, Timestamp>>;

export function isDone(completed: Completed, sessionId: string): boolean {
  return Object.hasOwn(completed, sessionId);
}

/** The first session not marked done; with all done (or none left), the first. */
export function initialSessionId(sessions: readonly SessionDefinition[], completed: Completed): string | undefined {
  return (sessions.find((session) => !isDone(completed, session.id)) ?? sessions[0])?.id;
}

/** How many of the route's sessions are done; marks of unknown ids do not count. */
export function doneCount(sessions: readonly SessionDefinition[], completed: Completed): number {
  return sessions.filter((session) => isDone(completed, session.id)).length;
}

/** The session after this one in route order, if any. */
export function nextSession(sessions: readonly SessionDefinition[], sessionId: string): SessionDefinition | undefined {
  const index = sessions.findIndex((session) => session.id === sessionId);
  return index === -1 ? undefined : sessions[index + 1];
}

/** The number of notes per session id, in one pass over the notes. */
export function noteCounts(entries: readonly SessionEntry[]): ReadonlyMap<string, number> {
  const counts = new Map<string, number>();
  for (const entry of entries) counts.set(entry.sessionId, (counts.get(entry.sessionId) ?? 0) + 1);
  return counts;
}

/** A session's notes, newest first by creation; equal times keep list order. */
export function notesOf(entries: readonly SessionEntry[], sessionId: string): SessionEntry[] {
  return entries
    .filter((entry) => entry.sessionId === sessionId)
    .sort((a, b) => (a.createdAt < b.createdAt ? 1 : a.createdAt > b.createdAt ? -1 : 0));
}
