import { memo, type ReactNode } from 'react';
import type { DialogImport, DialogReport, DocumentUpdate, SelfMapItem, SelfMapSuggestion } from '../../document/types';
import { addSuggestion as addToSelfMap, isOnSelfMap } from '../../domain/selfMap';
import { Button, Card } from '../../shell/elements';
import { useTexts } from '../../shell/texts';
import { formatDate } from '../screen/screenLogic';
import { EvidenceList } from './EvidenceList';

export interface ReportCardProps {
  readonly report: DialogReport;
  /** The stored dialog the report was made from, if it still exists. */
  readonly dialog: DialogImport | undefined;
  /** The setting `anonymizeDialogNames`. */
  readonly anonymize: boolean;
  /** The Self Map's items, to tell which suggestions are on it. */
  readonly selfMapItems: readonly SelfMapItem[];
  readonly update: (change: DocumentUpdate) => void;
  readonly onDelete: (report: DialogReport) => void;
}

function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="stack compact">
      <h4>{title}</h4>
      {children}
    </section>
  );
}

function Bullets({ items }: { items: readonly string[] }) {
  return (
    <ul>
      {items.map((item, index) => (
        // Model texts may repeat, so their position keeps the keys apart.
        <li key={index}><bdi>{item}</bdi></li>
      ))}
    </ul>
  );
}

function addSuggestion(report: DialogReport, suggestion: SelfMapSuggestion): DocumentUpdate {
  const now = new Date();
  return (data) => addToSelfMap(data, { ...suggestion, sourceReportId: report.id }, now);
}

/** One report: its findings with the messages they rest on, and suggestions for the Self Map. */
export const ReportCard = memo(function ReportCard({ report, dialog, anonymize, selfMapItems, update, onDelete }: ReportCardProps) {
  const t = useTexts();
  const r = t.report;
  const evidence = (ids: readonly string[]) => <EvidenceList messageIds={ids} report={report} dialog={dialog} anonymize={anonymize} />;
  const moments = [
    { key: 'repair', title: r.repair, list: report.repairMoments },
    { key: 'closeness', title: r.closeness, list: report.closenessMoments },
    { key: 'rupture', title: r.rupture, list: report.ruptureMoments },
  ].filter((group) => group.list.length > 0);
  const messagesGone = dialog === undefined || dialog.parsedMessages.length === 0;
  return (
    <Card className="report-card stack" data-report-id={report.id}>
      <div className="action-row spread">
        <p className="eyebrow">
          {r.eyebrow} · {report.source === 'llm' ? r.sourceLlm : r.sourceHeuristic} · {formatDate(report.createdAt, t)}
        </p>
        <Button variant="danger" size="sm" onClick={() => { onDelete(report); }}>{r.delete}</Button>
      </div>
      {/* Findings take the focus when a search result opens them. */}
      <h3 tabIndex={-1} data-finding-id="summary"><bdi>{report.title}</bdi></h3>
      <p className="preserve-lines"><bdi>{report.summary}</bdi></p>
      {messagesGone && <p className="muted quotes-only">{r.quotesOnly}</p>}
      {report.patterns.length > 0 && (
        <Section title={r.patterns}>
          {report.patterns.map((pattern) => (
            <div key={pattern.id} tabIndex={-1} data-finding-id={pattern.id}>
              <strong><bdi>{pattern.title}</bdi></strong>
              <p><bdi>{pattern.hypothesis}</bdi></p>
              <small>{t.common.confidence({ level: t.confidence[pattern.confidence] })}</small>
              {evidence(pattern.evidenceMessageIds)}
            </div>
          ))}
        </Section>
      )}
      {report.conflictCycles.length > 0 && (
        <Section title={r.cycles}>
          {report.conflictCycles.map((cycle) => (
            <div key={cycle.id} tabIndex={-1} data-finding-id={cycle.id}>
              <strong><bdi>{cycle.title}</bdi></strong>
              <ol>
                {cycle.steps.map((step, index) => (
                            <li key={index}><bdi>{step}</bdi></li>
                ))}
              </ol>
              {cycle.possibleTrigger !== undefined && cycle.possibleTrigger !== '' && (
                <p><strong>{r.trigger}</strong> <bdi>{cycle.possibleTrigger}</bdi></p>
              )}
              {cycle.possibleProtectiveStrategies.length > 0 && (
                <>
                  <strong>{r.strategies}</strong>
                  <Bullets items={cycle.possibleProtectiveStrategies} />
                </>
              )}
              {evidence(cycle.evidenceMessageIds)}
            </div>
          ))}
        </Section>
      )}
      {report.needsAndBoundaries.length > 0 && (
        <Section title={r.needs}>
          {report.needsAndBoundaries.map((need) => (
            <div key={need.id} tabIndex={-1} data-finding-id={need.id}>
              <span className="tag">{t.needCategory[need.category]}</span> <bdi>{need.text}</bdi>{' '}
              <small>({t.whose[need.whose]}, {t.confidence[need.confidence]})</small>
              {evidence(need.evidenceMessageIds)}
            </div>
          ))}
        </Section>
      )}
      {moments.length > 0 && (
        <Section title={r.moments}>
          {moments.map((group) => (
            <div key={group.key} className="stack compact">
              <h5 className="group-heading">{group.title}</h5>
              {group.list.map((moment) => (
                <div key={moment.id} tabIndex={-1} data-finding-id={moment.id}>
                  <strong><bdi>{moment.title}</bdi></strong>
                  {moment.description !== '' && <p><bdi>{moment.description}</bdi></p>}
                  {evidence(moment.messageIds)}
                </div>
              ))}
            </div>
          ))}
        </Section>
      )}
      {report.userCommunicationNotes.length > 0 && (
        <Section title={r.notes}>
          <Bullets items={report.userCommunicationNotes} />
        </Section>
      )}
      {report.openQuestions.length > 0 && (
        <Section title={r.questions}>
          <Bullets items={report.openQuestions} />
        </Section>
      )}
      {report.possibleSelfMapItems.length > 0 && (
        <Section title={r.selfMap}>
          {report.possibleSelfMapItems.map((suggestion, index) => {
            const added = isOnSelfMap(selfMapItems, suggestion);
            return (
                    <div key={index} className="suggestion-row action-row spread">
                <span>
                  <strong>{t.categories[suggestion.category]}</strong>: <bdi>{suggestion.text}</bdi>
                </span>
                <Button variant="ghost" size="sm" disabled={added} onClick={() => { update(addSuggestion(report, suggestion)); }}>
                  {added ? t.sessions.added : t.common.add}
                </Button>
              </div>
            );
          })}
        </Section>
      )}
    </Card>
  );
});
