// The snapshots the desktop host kept before destructive steps: when, why,
// how large, what they hold (read on demand), with Restore and Delete behind
// a question. Browser mode keeps none and says so.

import { useCallback, useEffect, useRef, useState } from 'react';
import { failureMessage } from '../common/failure';
import { documentFromText } from '../document/persistence';
import { formatDateTime } from '../i18n/dates';
import { formatFileSize } from '../i18n/numbers';
import { usePlatform } from '../platform/PlatformContext';
import type { SnapshotListing, SnapshotRecord, SnapshotStore } from '../platform/snapshots';
import { useReplaceStored } from '../shell/DocumentReplacement';
import { Button, Card } from '../shell/elements';
import { useTexts } from '../shell/texts';
import { snapshotCounts, type SnapshotCounts } from './snapshotCounts';

type Listed = { readonly status: 'loading' } | { readonly status: 'ready'; readonly listing: SnapshotListing } | { readonly status: 'error'; readonly message: string };

type Line = { readonly tone: 'ok' | 'error'; readonly text: string } | undefined;

export function SnapshotsCard({ refresh }: { readonly refresh: number }) {
  const platform = usePlatform();
  const t = useTexts().snapshots;
  return (
    <Card className="stack" data-card="snapshots">
      <h3>{t.title}</h3>
      {platform.snapshots ? (
        <>
          <p>{t.text}</p>
          <SnapshotList store={platform.snapshots} refresh={refresh} />
        </>
      ) : (
        <p className="muted">{t.browser}</p>
      )}
    </Card>
  );
}

function SnapshotList({ store, refresh }: { readonly store: SnapshotStore; readonly refresh: number }) {
  const texts = useTexts();
  const t = texts.snapshots;
  const platform = usePlatform();
  const replaceStored = useReplaceStored();
  const [listed, setListed] = useState<Listed>({ status: 'loading' });
  const [counts, setCounts] = useState<ReadonlyMap<string, SnapshotCounts | string>>(new Map());
  const [line, setLine] = useState<Line>(undefined);
  const [busy, setBusy] = useState(false);
  const latest = useRef(0);

  const reload = useCallback(() => {
    latest.current += 1;
    const attempt = latest.current;
    store.list().then(
      (listing) => {
        if (attempt === latest.current) setListed({ status: 'ready', listing });
      },
      (failure: unknown) => {
        if (attempt === latest.current) setListed({ status: 'error', message: failureMessage(failure) });
      },
    );
  }, [store]);
  useEffect(reload, [reload, refresh]);

  const dateOf = (snapshot: SnapshotRecord) => formatDateTime(texts.locale, new Date(snapshot.time));

  const showCounts = (snapshot: SnapshotRecord) => {
    void store.read(snapshot.name).then(
      (text) => snapshotCounts(documentFromText(text)),
      (failure: unknown) => failureMessage(failure),
    ).then((found) => {
      setCounts((current) => new Map(current).set(snapshot.name, found));
    });
  };

  const act = async (work: () => Promise<Line>) => {
    setLine(undefined);
    setBusy(true);
    try {
      setLine(await work());
    } catch (failure) {
      setLine({ tone: 'error', text: failureMessage(failure) });
    } finally {
      setBusy(false);
      reload();
    }
  };

  const restore = (snapshot: SnapshotRecord) =>
    act(async () => {
      // Everything that can refuse the snapshot runs before the question.
      documentFromText(await store.read(snapshot.name));
      if (!(await platform.confirm(t.restoreConfirm({ date: dateOf(snapshot) })))) return undefined;
      await replaceStored(async () => documentFromText(await store.restore(snapshot.name)), { savePending: true });
      return { tone: 'ok', text: t.restored };
    });

  const remove = (snapshot: SnapshotRecord) =>
    act(async () => {
      if (!(await platform.confirm(t.deleteConfirm({ date: dateOf(snapshot) })))) return undefined;
      await store.remove(snapshot.name);
      return undefined;
    });

  if (listed.status === 'loading') return <p className="muted">{t.loading}</p>;
  if (listed.status === 'error') return <p className="error">{t.listError({ message: listed.message })}</p>;
  const { snapshots, unreadable } = listed.listing;
  return (
    <>
      {snapshots.length === 0 ? (
        <p className="muted">{t.empty}</p>
      ) : (
        <ul className="snapshot-list">
          {snapshots.map((snapshot) => {
            const found = counts.get(snapshot.name);
            return (
              <li key={snapshot.name} className="snapshot-row" data-snapshot={snapshot.name}>
                <div className="stack compact">
                  <strong>{dateOf(snapshot)}</strong>
                  <small>
                    {t.reasons[snapshot.reason]} · {formatFileSize(texts.locale, snapshot.size)}
                  </small>
                  {found === undefined ? null : (
                    <small className={typeof found === 'string' ? 'error' : 'snapshot-counts'}>
                      {typeof found === 'string' ? found : t.counts(found)}
                    </small>
                  )}
                </div>
                <div className="action-row">
                  {found === undefined && (
                    <Button variant="ghost" size="sm" onClick={() => { showCounts(snapshot); }}>
                      {t.showCounts}
                    </Button>
                  )}
                  <Button variant="secondary" size="sm" disabled={busy} onClick={() => void restore(snapshot)}>
                    {t.restore}
                  </Button>
                  <Button variant="danger" size="sm" disabled={busy} onClick={() => void remove(snapshot)}>
                    {t.delete}
                  </Button>
                </div>
              </li>
            );
          })}
        </ul>
      )}
      <div role="status">{line && <p className={line.tone}>{line.text}</p>}</div>
      {unreadable.length > 0 && (
        <div className="stack compact" data-unreadable>
          <h4>{t.unreadableTitle}</h4>
          <p className="muted">{t.unreadableHint}</p>
          <ul className="unread-lines">
            {unreadable.map((entry) => (
              <li key={entry.name}>
                <span className="excerpt">{entry.name}</span> — {t.unreadable[entry.kind]}
              </li>
            ))}
          </ul>
        </div>
      )}
    </>
  );
}
