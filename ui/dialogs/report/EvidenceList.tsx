import type { DialogImport, DialogReport } from '../../document/types';
import { useTexts } from '../../shell/texts';
import { evidenceEntries, type EvidenceEntry } from './evidenceEntries';

function ClosedLine({ entry }: { entry: EvidenceEntry }) {
  return (
    <>
      {/* The label may be a time as the export wrote it, direction marks and all. */}
      <span className="muted"><bdi>{entry.label}</bdi></span>
      {' · '}
      <strong><bdi>{entry.name}</bdi></strong>
      {': '}
      <bdi>{entry.shownText}</bdi>
    </>
  );
}

/** The messages a finding cites; each still in the dialog opens onto its neighbours. */
export function EvidenceList(props: {
  messageIds: readonly string[];
  report: DialogReport;
  dialog: DialogImport | undefined;
  anonymize: boolean;
}) {
  const t = useTexts();
  const entries = evidenceEntries(props.messageIds, props.report, props.dialog, props.anonymize, t);
  if (entries.length === 0) return null;
  return (
    <ul className="evidence-list">
      {entries.map((entry) => (
        <li key={entry.messageId} data-message-id={entry.messageId}>
          {entry.context === undefined ? (
            <ClosedLine entry={entry} />
          ) : (
            <details>
              <summary>
                <ClosedLine entry={entry} />
              </summary>
              <ol className="evidence-context" start={entry.context[0]?.position}>
                {entry.context.map((line) => (
                  <li key={line.position} value={line.position} className={line.cited ? 'cited' : undefined} aria-current={line.cited ? 'true' : undefined}>
                    <strong><bdi>{line.name}</bdi></strong>
                    {': '}
                    <bdi className="preserve-lines">{line.text}</bdi>
                  </li>
                ))}
              </ol>
            </details>
          )}
        </li>
      ))}
    </ul>
  );
}
