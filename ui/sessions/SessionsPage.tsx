import { useMemo, useState } from 'react';
import type { AppData, DocumentUpdate, SessionDefinition } from '../document/types';
import { CrisisCard } from '../shell/CrisisCard';
import { PageHeader } from '../shell/PageHeader';
import { useTexts } from '../shell/texts';
import { localizeSessions } from '../domain/localizedSession';
import { doneCount, initialSessionId, isDone, noteCounts } from './route';
import { ROUTE_SUMMARY_TRIGGER } from './routeSummary';
import { RouteSummaryCard } from './RouteSummaryCard';
import { SessionDetail, type NoteTarget } from './SessionDetail';

export interface SessionsPageProps {
  readonly data: AppData;
  readonly update: (change: DocumentUpdate) => void;
  /** The session to open instead of the first one not done. */
  readonly sessionId?: string | undefined;
  /** A note of that session to show, focused on its text or its reflection. */
  readonly reveal?: NoteTarget | undefined;
}

/** The guided route: progress, the seven sessions, the summary card, and the selected session. */
export function SessionsPage({ data, update, sessionId, reveal }: SessionsPageProps) {
  const t = useTexts();
  const sessions = useMemo(() => localizeSessions(data.sessions, t), [data.sessions, t]);
  const [selectedId, setSelectedId] = useState(() =>
    sessionId !== undefined && sessions.some((session) => session.id === sessionId)
      ? sessionId
      : initialSessionId(data.sessions, data.completedSessions),
  );
  const selected = sessions.find((session) => session.id === selectedId);
  return (
    <div className="page-grid two-columns sessions-page">
      <div className="stack">
        <PageHeader eyebrow={t.sessions.eyebrow} title={t.sessions.title} lead={t.sessions.lead} />
        <RouteProgress done={doneCount(data.sessions, data.completedSessions)} total={data.sessions.length} />
        <SessionList data={data} sessions={sessions} selectedId={selectedId} onSelect={setSelectedId} />
        {isDone(data.completedSessions, ROUTE_SUMMARY_TRIGGER) && <RouteSummaryCard data={data} />}
        <CrisisCard compact />
      </div>
      <div className="stack">
        {selected !== undefined && (
          // Keyed by session: choosing another one drops what was typed and the error line.
          <SessionDetail
            key={selected.id}
            data={data}
            update={update}
            session={selected}
            sessions={sessions}
            onSelect={setSelectedId}
            reveal={selected.id === sessionId ? reveal : undefined}
          />
        )}
      </div>
    </div>
  );
}

function RouteProgress({ done, total }: { done: number; total: number }) {
  const t = useTexts().sessions;
  const label = t.progress({ done, total });
  return (
    <div className="route-progress">
      <div
        className="progress"
        role="progressbar"
        aria-valuemin={0}
        aria-valuemax={total}
        aria-valuenow={done}
        aria-label={label}
      >
        <span style={{ width: `${total === 0 ? 0 : (done / total) * 100}%` }} />
      </div>
      <span className="muted" aria-hidden="true">
        {label}
      </span>
    </div>
  );
}

interface SessionListProps {
  readonly data: AppData;
  readonly sessions: readonly SessionDefinition[];
  readonly selectedId: string | undefined;
  readonly onSelect: (sessionId: string) => void;
}

function SessionList({ data, sessions, selectedId, onSelect }: SessionListProps) {
  const t = useTexts().sessions;
  const counts = noteCounts(data.sessionEntries);
  return (
    <nav className="stack compact session-list" aria-label={t.title}>
      {sessions.map((session) => {
        const done = isDone(data.completedSessions, session.id);
        const notes = counts.get(session.id) ?? 0;
        const active = session.id === selectedId;
        const status = done ? t.done : notes > 0 ? t.savedNotes({ count: notes }) : t.notStarted;
        const classes = ['session-button', active ? 'active' : '', done ? 'done' : ''].filter(Boolean).join(' ');
        return (
          <button
            key={session.id}
            type="button"
            className={classes}
            aria-current={active ? 'step' : undefined}
            data-session={session.id}
            onClick={() => {
              onSelect(session.id);
            }}
          >
            <strong>
              {done && <span aria-hidden="true">✓ </span>}
              {session.title}
            </strong>
            <span>{session.subtitle}</span>
            <small>{status}</small>
          </button>
        );
      })}
    </nav>
  );
}
