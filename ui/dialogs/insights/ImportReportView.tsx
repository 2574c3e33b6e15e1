import type { DialogImport } from '../../document/types';
import { useTexts } from '../../shell/texts';
import { formatCount } from './format';
import { countRows, reportLines } from './importSummary';

const LISTED_PARTICIPANTS = 12;

/**
 * What the import read and left: format, date order and clock, the counts
 * that add up to the lines read, the first unread lines and each
 * participant's messages.
 */
export function ImportReportView({ dialog, anonymize, titled = true }: { dialog: DialogImport; anonymize: boolean; titled?: boolean }) {
  const texts = useTexts();
  const t = texts.insights;
  const report = dialog.importReport;
  if (report === undefined) return null;
  const names = new Map(dialog.participants.map((participant) => [participant.id, anonymize && participant.anonymizedName !== '' ? participant.anonymizedName : participant.displayName]));
  const listed = report.participants.slice(0, LISTED_PARTICIPANTS);
  const rest = report.participants.length - listed.length;
  const unreadLabel = report.format === 'telegram_json' ? t.unreadEntry : t.unreadLine;
  // Without its own title the report sits under the dialog's heading, one level up.
  const SubHeading = titled ? 'h5' : 'h4';
  return (
    <section className="import-report stack compact">
      {titled && <h4>{t.importTitle}</h4>}
      {reportLines(report, texts).map((line, index) => (
        <p key={index} className="import-report-line">{line}</p>
      ))}
      <dl className="import-counts">
        {countRows(report, texts).map((row) => (
          <div key={row.key} className={row.key === 'callMarkers' ? 'sub-count' : undefined}>
            <dt>{row.label}</dt>
            <dd>{row.value}</dd>
          </div>
        ))}
      </dl>
      {report.unreadSamples.length > 0 && (
        <>
          <SubHeading>{t.unreadTitle}</SubHeading>
          <ul className="unread-lines">
            {report.unreadSamples.map((sample) => (
              <li key={sample.line}>
                <span className="muted">{unreadLabel({ line: formatCount(sample.line, texts.locale) })}</span>{' '}
                <bdi className="excerpt">{sample.excerpt}</bdi>
              </li>
            ))}
          </ul>
        </>
      )}
      {listed.length > 0 && (
        <>
          <SubHeading>{t.participantsTitle}</SubHeading>
          <ul className="participant-counts">
            {listed.map((entry) => (
              <li key={entry.participantId}>
                <bdi>{names.get(entry.participantId) ?? texts.common.unknown}</bdi>: {formatCount(entry.messages, texts.locale)}
              </li>
            ))}
            {rest > 0 && <li className="muted">{t.moreParticipants({ count: formatCount(rest, texts.locale) })}</li>}
          </ul>
        </>
      )}
    </section>
  );
}
