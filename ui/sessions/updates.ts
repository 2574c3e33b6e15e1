// Document updates of the sessions page: notes, completion marks and the
// route summary. Each returns the same document when nothing changes.

import { makeId } from '../document/ids';
import type { AppData, RouteSummary, SelfMapSuggestion } from '../document/types';

export interface NewNote {
  readonly sessionId: string;
  /** Stored trimmed; a note of only white space is not stored. */
  readonly content: string;
  readonly aiReflection?: string;
  readonly suggestedItems?: readonly SelfMapSuggestion[];
}

/** Stores a note in front of the others (newest first). */
export function addSessionEntry(data: AppData, note: NewNote, now: Date): AppData {
  const content = note.content.trim();
  if (content === '') return data;
  const at = now.toISOString();
  const entry = {
    id: makeId('entry'),
    sessionId: note.sessionId,
    content,
    ...(note.aiReflection === undefined ? {} : { aiReflection: note.aiReflection }),
    ...(note.suggestedItems === undefined ? {} : { suggestedItems: note.suggestedItems }),
    createdAt: at,
    updatedAt: at,
  };
  return { ...data, sessionEntries: [entry, ...data.sessionEntries] };
}

/** Removes one note; the session's completion mark and Self Map items stay. */
export function deleteSessionEntry(data: AppData, entryId: string): AppData {
  const sessionEntries = data.sessionEntries.filter((entry) => entry.id !== entryId);
  return sessionEntries.length === data.sessionEntries.length ? data : { ...data, sessionEntries };
}

/**
 * Marks a session done at `now`, or not done. A session already in the
 * wanted state keeps its mark and its time.
 */
export function setSessionDone(data: AppData, sessionId: string, done: boolean, now: Date): AppData {
  const isDone = Object.hasOwn(data.completedSessions, sessionId);
  if (done === isDone) return data;
  if (done) return { ...data, completedSessions: { ...data.completedSessions, [sessionId]: now.toISOString() } };
  const completedSessions = Object.fromEntries(Object.entries(data.completedSessions).filter(([id]) => id !== sessionId));
  return { ...data, completedSessions };
}

/** Stores the route summary written at `now`, replacing an earlier one. */
export function setRouteSummary(data: AppData, summary: Pick<RouteSummary, 'text' | 'source'>, now: Date): AppData {
  const routeSummary: RouteSummary = { text: summary.text, source: summary.source, createdAt: now.toISOString() };
  return { ...data, routeSummary };
}
