// The export page: the JSON backup with its restore, and the readable
// Markdown export with its preview.

import { useId, useMemo, useRef, useState, type ChangeEvent } from 'react';
import type { AppData } from '../document/types';
import { usePlatform } from '../platform/PlatformContext';
import { Button, Card, Field, TextArea } from '../shell/elements';
import { PageHeader } from '../shell/PageHeader';
import type { PageProps } from '../shell/pageProps';
import { useDestructiveStep } from '../shell/steps/StepsContext';
import { useTexts } from '../shell/texts';
import { BACKUP_MEDIA_TYPE, backupFileName, buildBackup, MARKDOWN_MEDIA_TYPE, markdownFileName } from './backup';
import { buildMarkdownExport } from './markdown';
import { restoreBackup, restoreLine, type RestoreOutcome } from './restore';
import { SnapshotsCard } from './SnapshotsCard';

export function ExportPage({ data, update }: Pick<PageProps, 'data' | 'update'>) {
  const platform = usePlatform();
  const texts = useTexts();
  const t = texts.exportView;
  const [outcome, setOutcome] = useState<RestoreOutcome>(undefined);
  const step = useDestructiveStep(update);
  // Read the snapshots again once a restore kept a new one.
  const [snapshotsSeen, setSnapshotsSeen] = useState(0);
  // Only the newest attempt may write the result line.
  const attempts = useRef(0);
  const markdownHeadingId = useId();
  // Built when the page is drawn and whenever the document or the language
  // changes; the download saves exactly what the preview shows.
  const markdown = useMemo(() => buildMarkdownExport(data, texts), [data, texts]);

  const line = outcome && restoreLine(outcome, t);
  const downloadBackup = () => {
    const now = new Date();
    platform.offerDownload(backupFileName(now), buildBackup(data, now), BACKUP_MEDIA_TYPE);
  };
  const downloadMarkdown = () => {
    platform.offerDownload(markdownFileName(new Date()), markdown, MARKDOWN_MEDIA_TYPE);
  };
  const restore = (event: ChangeEvent<HTMLInputElement>) => {
    setOutcome(undefined);
    attempts.current += 1;
    const file = event.target.files?.[0];
    // Emptied at once, so that choosing the same file again starts a new attempt.
    event.target.value = '';
    if (!file) return;
    const steps = {
      readText: () => platform.readFileAsText(file),
      confirm: (question: string) => platform.confirm(question),
      // The restored backup is a step like a deletion: a snapshot of what it replaces first.
      replace: (restored: AppData) => step('restore-backup', () => restored),
    };
    const attempt = attempts.current;
    void restoreBackup(file, steps, t.restoreConfirm).then((result) => {
      if (attempt === attempts.current) setOutcome(result);
      setSnapshotsSeen((seen) => seen + 1);
    });
  };

  return (
    <div className="page-narrow">
      <PageHeader eyebrow={t.eyebrow} title={t.title} lead={t.lead} />
      <Card className="stack" data-card="backup">
        <h3>{t.backupTitle}</h3>
        <p>{t.backupText}</p>
        <p className="warning-text">{t.backupWarning}</p>
        <div className="action-row">
          <Button onClick={downloadBackup}>{t.backupDownload}</Button>
        </div>
        <Field label={t.restoreLabel}>
          {(id) => <input id={id} type="file" accept=".json,application/json" onChange={restore} />}
        </Field>
        <div role="status">{line && <p className={line.tone}>{line.text}</p>}</div>
      </Card>
      <SnapshotsCard refresh={snapshotsSeen} />
      <Card className="stack" data-card="markdown">
        <h3 id={markdownHeadingId}>{t.markdownTitle}</h3>
        <div className="action-row">
          <Button onClick={downloadMarkdown}>{t.download}</Button>
        </div>
        <TextArea className="markdown-preview" readOnly rows={24} value={markdown} aria-labelledby={markdownHeadingId} />
      </Card>
    </div>
  );
}
