// What the page and the prompts show of a session: the stored definition with
// the current language's texts laid over it by session id.

import type { SessionDefinition } from '../document/types';
import type { TextTable } from '../i18n/languages';

type SessionTexts = Pick<SessionDefinition, 'title' | 'subtitle' | 'description' | 'ritual' | 'prompts'>;

function tableEntry(texts: TextTable, sessionId: string): SessionTexts | undefined {
  const definitions: Readonly<Record<string, SessionTexts | undefined>> = texts.sessions.definitions;
  return Object.hasOwn(definitions, sessionId) ? definitions[sessionId] : undefined;
}

/** A session the table does not know (a hand-edited document) keeps its stored texts. */
export function localizeSession(definition: SessionDefinition, texts: TextTable): SessionDefinition {
  const entry = tableEntry(texts, definition.id);
  if (entry === undefined) return definition;
  const { title, subtitle, description, ritual, prompts } = entry;
  return { ...definition, title, subtitle, description, ritual, prompts };
}

export function localizeSessions(sessions: readonly SessionDefinition[], texts: TextTable): SessionDefinition[] {
  return sessions.map((session) => localizeSession(session, texts));
}

/** The localised title of the session with this id, if the document holds it. */
export function sessionTitle(
  sessions: readonly SessionDefinition[],
  sessionId: string,
  texts: TextTable,
): string | undefined {
  const session = sessions.find((candidate) => candidate.id === sessionId);
  return session === undefined ? undefined : localizeSession(session, texts).title;
}
