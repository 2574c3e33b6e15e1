import { useCallback, useEffect, useImperativeHandle, useMemo, useRef, useState, type Ref } from 'react';
import { isAbortError } from '../common/abort';
import type { AppData, DocumentUpdate, SessionDefinition, SessionEntry } from '../document/types';
import { formatDate } from '../i18n/dates';
import { selectProvider } from '../model/selectProvider';
import { usePlatform } from '../platform/PlatformContext';
import { Button, Card, TextArea } from '../shell/elements';
import { useTexts } from '../shell/texts';
import { useTask, useTasks } from '../tasks/TasksContext';
import { revealInList } from '../shell/revealWhenDrawn';
import type { NotePart } from '../shell/routes';
import { VirtualList, type VirtualListHandle } from '../shell/VirtualList';
import { NoteCard } from './NoteCard';
import { reflectOnNote } from './reflection';
import { isDone, nextSession, notesOf } from './route';
import { addSessionEntry, setSessionDone } from './updates';
import { useWritingField } from './useWritingField';

export interface SessionDetailProps {
  readonly data: AppData;
  readonly update: (change: DocumentUpdate) => void;
  /** The localised session shown. */
  readonly session: SessionDefinition;
  readonly sessions: readonly SessionDefinition[];
  readonly onSelect: (sessionId: string) => void;
  /** Reaches any note of the session, drawn or not. */
  readonly notesRef?: Ref<VirtualListHandle> | undefined;
  /** A note to show when the session opens, and the part of it to focus. */
  readonly reveal?: NoteTarget | undefined;
}

export interface NoteTarget {
  readonly entryId: string;
  readonly part: NotePart;
}

/** A note card's height before it is drawn (a short note with its reflection and a suggestion). */
const NOTE_HEIGHT = 380;

const entryId = (entry: SessionEntry) => entry.id;

/** The task that reflects on a note of this session; it outlives the page. */
export function reflectionTaskKey(sessionId: string): string {
  return `sessions.reflect.${sessionId}`;
}

/** The selected session: its card with writing, reflection and completion, then its notes. */
export function SessionDetail({ data, update, session, sessions, onSelect, notesRef, reveal }: SessionDetailProps) {
  const t = useTexts();
  const platform = usePlatform();
  const tasks = useTasks();
  const taskKey = reflectionTaskKey(session.id);
  const taskStatus = useTask(taskKey)?.status;
  const reflecting = taskStatus === 'running';
  const { ref: writingRef, onInput: onWritingInput, hasWriting, read: readWriting, clear: clearWriting } = useWritingField();
  const [error, setError] = useState<string | undefined>();
  // Typing changes only the typed text: the notes, and the cards drawn for them, stay as they are.
  const notes = useMemo(() => notesOf(data.sessionEntries, session.id), [data.sessionEntries, session.id]);
  const items = data.selfMap.items;
  const renderNote = useCallback((entry: SessionEntry) => <NoteCard entry={entry} items={items} update={update} />, [items, update]);
  const textAreaId = `session-writing-${session.id}`;
  const list = useRef<VirtualListHandle>(null);
  useImperativeHandle(notesRef, () => ({ revealItem: (id, focus) => list.current?.revealItem(id, focus) ?? false }), []);
  // Opened on one note (a search result): show it, focused on the part asked for.
  const [target] = useState(reveal);
  useEffect(() => {
    if (target === undefined) return undefined;
    return revealInList(() => list.current?.revealItem(target.entryId, { selector: `[data-note-part="${target.part}"]` }) === true);
  }, [target]);

  const saveNote = () => {
    const writing = readWriting();
    if (writing === '') return;
    update((current) => addSessionEntry(current, { sessionId: session.id, content: writing }, new Date()));
    clearWriting();
  };

  const reflect = () => {
    const writing = readWriting();
    if (writing === '') return;
    const settings = data.settings;
    setError(undefined);
    tasks.start(taskKey, async ({ signal, commit }) => {
      try {
        const provider = selectProvider(settings, platform.models);
        const result = await reflectOnNote({ session, writing }, settings, provider, { signal });
        // Stored in the session it was asked for, even when the page has gone meanwhile.
        const note = { sessionId: session.id, content: writing, aiReflection: result.reflection, suggestedItems: result.suggestions };
        commit((current) => addSessionEntry(current, note, new Date()));
        clearWriting();
        return result;
      } catch (failure) {
        if (!isAbortError(failure)) {
          const message = failure instanceof Error ? failure.message : '';
          setError(message === '' ? t.sessions.reflectError : message);
        }
        throw failure;
      }
    });
  };

  return (
    <>
      <Card className="session-detail" aria-labelledby={`${textAreaId}-title`}>
        <div className="stack compact">
          <p className="eyebrow">{t.sessions.current}</p>
          <h3 id={`${textAreaId}-title`}>{session.title}</h3>
          <p className="muted">{session.subtitle}</p>
          <p>{session.description}</p>
          {session.ritual !== '' && <p className="ritual">{t.sessions.ritual({ ritual: session.ritual })}</p>}
          <ul className="prompt-list">
            {session.prompts.map((prompt) => (
              <li key={prompt} className="prompt-chip">
                {prompt}
              </li>
            ))}
          </ul>
          <TextArea
            id={textAreaId}
            rows={10}
            ref={writingRef}
            placeholder={t.sessions.placeholder}
            aria-label={session.title}
            onInput={onWritingInput}
          />
          <div className="action-row">
            <Button variant="secondary" disabled={!hasWriting} onClick={saveNote}>
              {t.sessions.saveNote}
            </Button>
            <Button disabled={!hasWriting || reflecting} onClick={reflect}>
              {reflecting
                ? t.sessions.reflecting
                : data.settings.provider === 'ollama'
                  ? t.sessions.reflect
                  : t.sessions.reflectMock}
            </Button>
            {reflecting && (
              <Button variant="ghost" onClick={() => { tasks.abort(taskKey); }}>
                {t.common.stop}
              </Button>
            )}
          </div>
          {error !== undefined && (
            <p className="error" role="alert">
              {error}
            </p>
          )}
          {/* A stopped reflection leaves the note as it was, with nothing in its place. */}
          {taskStatus === 'aborted' && (
            <p className="muted stopped-line" role="status">
              {t.common.stopped}
            </p>
          )}
          <CompletionBlock data={data} update={update} session={session} sessions={sessions} notes={notes} onSelect={onSelect} />
        </div>
      </Card>
      <VirtualList ref={list} items={notes} itemKey={entryId} renderItem={renderNote} estimateSize={NOTE_HEIGHT} className="stack note-list" />
    </>
  );
}

interface CompletionBlockProps extends Omit<SessionDetailProps, 'session'> {
  readonly session: SessionDefinition;
  readonly notes: readonly SessionEntry[];
}

function CompletionBlock({ data, update, session, sessions, notes, onSelect }: CompletionBlockProps) {
  const t = useTexts();
  const completedAt = Object.hasOwn(data.completedSessions, session.id) ? data.completedSessions[session.id] : undefined;
  if (!isDone(data.completedSessions, session.id) || completedAt === undefined) {
    return (
      <div className="completion action-row">
        <Button
          variant="ghost"
          disabled={notes.length === 0}
          onClick={() => {
            update((current) => setSessionDone(current, session.id, true, new Date()));
          }}
        >
          {t.sessions.markDone}
        </Button>
        {notes.length === 0 && <span className="muted">{t.sessions.markDoneHint}</span>}
      </div>
    );
  }
  const next = nextSession(sessions, session.id);
  return (
    <div className="completion stack compact">
      <p className="ok">{t.sessions.completedOn({ date: formatDate(t.locale, completedAt) })}</p>
      <div className="action-row">
        {next !== undefined && (
          <Button
            onClick={() => {
              onSelect(next.id);
            }}
          >
            {t.sessions.next({ title: next.title })}
          </Button>
        )}
        <Button
          variant="ghost"
          onClick={() => {
            update((current) => setSessionDone(current, session.id, false, new Date()));
          }}
        >
          {t.sessions.reopen}
        </Button>
      </div>
    </div>
  );
}
