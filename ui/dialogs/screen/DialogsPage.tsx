import { useCallback, useEffect, useState } from 'react';
import type { DialogFocus, DialogImport, DialogReport } from '../../document/types';
import type { TextTable } from '../../i18n/languages';
import { usePlatform } from '../../platform/PlatformContext';
import { CrisisCard } from '../../shell/CrisisCard';
import { Button, Card } from '../../shell/elements';
import { PageHeader } from '../../shell/PageHeader';
import type { PageProps } from '../../shell/pageProps';
import { revealWhenDrawn } from '../../shell/revealWhenDrawn';
import type { Route } from '../../shell/routes';
import { useTexts } from '../../shell/texts';
import { useDestructiveStep } from '../../shell/steps/StepsContext';
import { useLatestCallback } from '../../shell/useLatestCallback';
import { VirtualList } from '../../shell/VirtualList';
import { useTask, useTasks } from '../../tasks/TasksContext';
import { DialogImportError } from '../dialogParser';
import { importDialog } from '../importDialog';
import { answerDateOrder } from '../insights/dateOrder';
import { DateOrderQuestion } from '../insights/DateOrderQuestion';
import { asksForDateOrder, noMessagesDetail, refusalDetail } from '../insights/importSummary';
import { ImportReportView } from '../insights/ImportReportView';
import { RhythmPicture } from '../insights/RhythmPicture';
import { ReportCard } from '../report/ReportCard';
import { deleteDialog, deleteReport, saveDialog, updateDialog } from '../updates';
import { ANALYSIS_TASK, startAnalysis, type AnalysisTaskProgress, type AnalysisTaskResult } from './analysisTask';
import { ImportCard, type ImportFields } from './ImportCard';
import { MessageContext } from './MessageContext';
import { PreviewCard } from './PreviewCard';
import { SavedDialogsCard } from './SavedDialogsCard';
import {
  currentDialog,
  type DialogView,
  INITIAL_FOCUS,
  reportsOf,
  shownReports,
  statsLine,
  storageNote,
  toggleFocus,
  viewAfterAnalysis,
  withLocalisedNames,
  withUserParticipant,
} from './screenLogic';

/** A report card's height before it is drawn. */
const REPORT_HEIGHT = 900;

const reportId = (report: DialogReport) => report.id;

function analysingLabel(progress: AnalysisTaskProgress | undefined, t: TextTable): string {
  if (progress === undefined || progress.total <= 1) return t.dialogs.analyzing;
  return t.dialogs.analyzingPart({ part: Math.min(progress.done + 1, progress.total), total: progress.total });
}

/** What a stopped analysis had done: nothing of it is stored. */
function stoppedLabel(progress: AnalysisTaskProgress | undefined, t: TextTable): string {
  if (progress === undefined || progress.total <= 1 || progress.done < 1) return t.dialogs.stoppedNothingSaved;
  return t.dialogs.stoppedAfterPart({ part: Math.min(progress.done, progress.total), total: progress.total });
}

/** Import, preview, analyse and read back messenger dialogs. */
export function DialogsPage({ data, update, route }: PageProps<Extract<Route, { name: 'dialogs' }>>) {
  const texts = useTexts();
  const t = texts.dialogs;
  const platform = usePlatform();
  const step = useDestructiveStep(update);
  const tasks = useTasks();
  const task = useTask<AnalysisTaskProgress, AnalysisTaskResult>(ANALYSIS_TASK);
  const [fields, setFields] = useState<ImportFields>({ title: t.defaultTitle, paste: '', error: '' });
  const [focus, setFocus] = useState<readonly DialogFocus[]>(INITIAL_FOCUS);
  // Set when the user stops an analysis; the next one clears it.
  const [stopped, setStopped] = useState<string | undefined>();
  // Opened on a report (from its Self Map item, say): that report with its own dialog.
  const [view, setView] = useState<DialogView>(() => ({
    selectedDialogId: route.dialogId ?? data.dialogReports.find((report) => report.id === route.reportId)?.dialogImportId,
    selectedReportId: route.reportId,
  }));
  const { preview, selectedDialogId, selectedReportId } = view;
  // Opened on a message (a search result): it shows among its neighbours until closed.
  const [contextMessageId, setContextMessageId] = useState(route.messageId);
  // Opened on a finding: its report alone, the finding focused once drawn.
  const [finding] = useState(route.findingId === undefined ? undefined : { reportId: route.reportId, findingId: route.findingId });
  useEffect(() => {
    if (finding === undefined) return undefined;
    return revealWhenDrawn(() =>
      document.querySelector<HTMLElement>(
        `[data-report-id="${CSS.escape(finding.reportId ?? '')}"] [data-finding-id="${CSS.escape(finding.findingId)}"]`,
      ),
    );
  }, [finding]);

  const analyzeError = t.analyzeError;
  const running = task?.status === 'running' ? task : undefined;
  const analysedId = running?.progress?.dialogId;
  const analysing = running ? analysingLabel(running.progress, texts) : undefined;

  // The end of an analysis, now or while the user was away: show its report
  // unless the user has moved on to another preview meanwhile.
  useEffect(() => {
    const settle = () => {
      const ended = tasks.get<AnalysisTaskProgress, AnalysisTaskResult>(ANALYSIS_TASK);
      if (ended === undefined || ended.status === 'running') return;
      if (ended.status === 'done') {
        setView((current) => viewAfterAnalysis(current, ended.result.dialogId, ended.result.reportId));
      } else if (ended.status === 'failed') {
        setFields((current) => ({ ...current, error: ended.message || analyzeError }));
      }
      tasks.clear(ANALYSIS_TASK);
    };
    settle();
    return tasks.subscribe(ANALYSIS_TASK, settle);
  }, [tasks, analyzeError]);

  function parse() {
    try {
      const imported = importDialog(fields.paste, fields.title === '' ? t.defaultTitle : fields.title, {
        deleteRawAfterAnalysis: data.settings.deleteRawDialogsAfterAnalysis,
        redact: data.settings.redactDialogs,
      });
      if (imported.parsedMessages.length === 0) {
        const detail = noMessagesDetail(imported.importReport, texts);
        setFields({ ...fields, error: detail === undefined ? t.noMessages : `${t.noMessages} ${detail}` });
        return;
      }
      setView((current) => ({ ...current, preview: withLocalisedNames(imported, texts), selectedReportId: undefined }));
      setFields({ ...fields, error: '' });
    } catch (failure) {
      const message = failure instanceof Error && failure.message !== '' ? failure.message : t.parseError;
      const refusal = failure instanceof DialogImportError ? failure.refusal : undefined;
      setFields({ ...fields, error: refusal === undefined ? message : `${message} ${refusalDetail(refusal, texts)}` });
    }
  }

  function open(dialog: DialogImport) {
    setView({ selectedDialogId: dialog.id, preview: dialog.messagesPurgedAt === undefined ? dialog : undefined });
  }

  function saveOnly(dialog: DialogImport) {
    update((current) => saveDialog(current, dialog));
    setView((current) => ({ ...current, selectedDialogId: dialog.id, preview: undefined }));
  }

  function analyse(dialog: DialogImport) {
    setFields({ ...fields, error: '' });
    setStopped(undefined);
    startAnalysis(tasks, data, dialog, focus, platform.models);
  }

  function stopAnalysis() {
    setStopped(stoppedLabel(running?.progress, texts));
    tasks.abort(ANALYSIS_TASK);
  }

  const stopButton = (
    <Button variant="ghost" className="stop-analysis" onClick={stopAnalysis}>
      {texts.common.stop}
    </Button>
  );

  async function removeDialog(dialog: DialogImport) {
    if (!(await platform.confirm(t.deleteConfirm))) return;
    // Deleting the dialog under analysis wins: its analysis stops and stores nothing.
    if (analysedId === dialog.id) tasks.abort(ANALYSIS_TASK);
    await step('delete-dialog', (current) => deleteDialog(current, dialog.id));
    const ownsSelected = data.dialogReports.some((report) => report.id === selectedReportId && report.dialogImportId === dialog.id);
    setView((current) => ({
      preview: current.preview?.id === dialog.id ? undefined : current.preview,
      selectedDialogId: current.selectedDialogId === dialog.id ? undefined : current.selectedDialogId,
      selectedReportId: ownsSelected ? undefined : current.selectedReportId,
    }));
  }

  async function removeReport(report: DialogReport) {
    if (!(await platform.confirm(texts.report.deleteConfirm))) return;
    await step('delete-report', (current) => deleteReport(current, report.id));
    setView((current) => (current.selectedReportId === report.id ? { ...current, selectedReportId: undefined } : current));
  }
  // The cards and rows keep their handlers, so typing in the import form
  // draws none of them again.
  const onDeleteReport = useLatestCallback((report: DialogReport) => {
    void removeReport(report);
  });
  const onOpenDialog = useLatestCallback(open);
  const onDeleteDialog = useLatestCallback((target: DialogImport) => {
    void removeDialog(target);
  });
  const { dialogs, selfMap, settings } = data;
  const renderReport = useCallback(
    (report: DialogReport) => (
      <ReportCard
        report={report}
        dialog={dialogs.find((stored) => stored.id === report.dialogImportId)}
        anonymize={settings.anonymizeDialogNames}
        selfMapItems={selfMap.items}
        update={update}
        onDelete={onDeleteReport}
      />
    ),
    [dialogs, selfMap.items, settings.anonymizeDialogNames, update, onDeleteReport],
  );

  const dialog = currentDialog(data, preview, selectedDialogId);
  const ownReports = reportsOf(data, dialog?.id);
  const reports = shownReports(data, dialog, selectedReportId);
  const single = reports.length === 1 && reports[0]?.id === selectedReportId;

  return (
    <div className="page-grid two-columns wide-left dialogs-page">
      <div className="stack">
        <PageHeader eyebrow={t.eyebrow} title={t.title} lead={t.lead} />
        <Card className="warning-card stack compact">
          <h3>{t.consentTitle}</h3>
          <p>{t.consentText}</p>
          <p className="muted storage-note">{storageNote(data.settings, texts)}</p>
        </Card>
        <ImportCard fields={fields} onChange={(change) => { setFields((current) => ({ ...current, ...change })); }} onParse={parse} />
        <SavedDialogsCard data={data} onOpen={onOpenDialog} onDelete={onDeleteDialog} />
        <CrisisCard compact />
      </div>
      <div className="stack">
        {analysing !== undefined && analysedId !== preview?.id && (
          <div className="action-row">
            <p className="muted analysing-elsewhere">{analysing}</p>
            {stopButton}
          </div>
        )}
        {stopped !== undefined && running === undefined && (
          <p className="muted analysis-stopped" role="status">
            {stopped}
          </p>
        )}
        {contextMessageId !== undefined && dialog !== undefined && preview === undefined && (
          <MessageContext
            dialog={dialog}
            messageId={contextMessageId}
            anonymize={data.settings.anonymizeDialogNames}
            onClose={() => { setContextMessageId(undefined); }}
          />
        )}
        {preview ? (
          <PreviewCard
            preview={preview}
            focus={focus}
            analysing={analysing}
            locked={analysedId === preview.id}
            stopButton={analysedId === preview.id ? stopButton : undefined}
            onChooseParticipant={(participantId) => { setView({ ...view, preview: withUserParticipant(preview, participantId) }); }}
            onToggleFocus={(key) => { setFocus((current) => toggleFocus(current, key)); }}
            onSave={() => { saveOnly(preview); }}
            onAnalyse={() => { analyse(preview); }}
            onAnswerDateOrder={(order) => { setView({ ...view, preview: answerDateOrder(preview, order) }); }}
          />
        ) : dialog ? (
          <Card className="dialog-card stack compact">
            <h3><bdi>{dialog.title}</bdi></h3>
            <p className="stats-line">{statsLine(dialog, ownReports.length, texts)}</p>
            <div className="action-row">
              {dialog.messagesPurgedAt === undefined && (
                <Button onClick={() => { setView({ ...view, preview: dialog }); }}>{t.openPreview}</Button>
              )}
              {single && ownReports.length > 1 && (
                <Button variant="ghost" onClick={() => { setView({ ...view, selectedReportId: undefined }); }}>
                  {texts.report.showAll({ count: ownReports.length })}
                </Button>
              )}
            </div>
            {dialog.importReport !== undefined && (
              <details className="import-report-disclosure">
                <summary>{texts.insights.importTitle}</summary>
                <ImportReportView dialog={dialog} anonymize={data.settings.anonymizeDialogNames} titled={false} />
              </details>
            )}
            {asksForDateOrder(dialog.importReport) && dialog.messagesPurgedAt === undefined && (
              <DateOrderQuestion
                dialog={dialog}
                onAnswer={(order) => { update((current) => updateDialog(current, dialog.id, (stored) => answerDateOrder(stored, order))); }}
              />
            )}
          </Card>
        ) : (
          <Card className="empty-card">
            <h3>{t.emptyTitle}</h3>
            <p>{t.emptyText}</p>
          </Card>
        )}
        {dialog !== undefined && (
          <RhythmPicture key={dialog.id} dialog={dialog} anonymize={preview === undefined && data.settings.anonymizeDialogNames} />
        )}
        <VirtualList items={reports} itemKey={reportId} renderItem={renderReport} estimateSize={REPORT_HEIGHT} className="stack report-list" />
      </div>
    </div>
  );
}
