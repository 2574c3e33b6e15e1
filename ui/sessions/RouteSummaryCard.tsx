import type { AppData } from '../document/types';
import { formatDate } from '../i18n/dates';
import { selectProvider } from '../model/selectProvider';
import { usePlatform } from '../platform/PlatformContext';
import { Button, Card } from '../shell/elements';
import { useTexts } from '../shell/texts';
import { useTask, useTasks } from '../tasks/TasksContext';
import { routeSummaryInputs, writeRouteSummary } from './routeSummary';
import { setRouteSummary } from './updates';

export const ROUTE_SUMMARY_TASK = 'sessions.routeSummary';

/** After the seventh session: the route gathered into one short text, written again on request. */
export function RouteSummaryCard({ data }: { data: AppData }) {
  const t = useTexts();
  const platform = usePlatform();
  const tasks = useTasks();
  const taskStatus = useTask(ROUTE_SUMMARY_TASK)?.status;
  const writing = taskStatus === 'running';
  const summary = data.routeSummary;

  const write = () => {
    // The inputs are taken now, in the language shown now.
    const inputs = routeSummaryInputs(data, t);
    const settings = data.settings;
    tasks.start(ROUTE_SUMMARY_TASK, async ({ signal, commit }) => {
      const written = await writeRouteSummary(inputs, settings, selectProvider(settings, platform.models), { signal });
      commit((current) => setRouteSummary(current, written, new Date(written.createdAt)));
      return written;
    });
  };

  return (
    <Card className="route-summary" aria-labelledby="route-summary-title">
      <div className="stack compact">
        <p className="eyebrow">{t.sessions.summaryEyebrow}</p>
        <h3 id="route-summary-title">{t.sessions.summaryTitle}</h3>
        {summary === undefined ? (
          <p>{t.sessions.summaryLead}</p>
        ) : (
          <>
            <p className="preserve-lines summary-text">{summary.text}</p>
            <p className="muted">
              {formatDate(t.locale, summary.createdAt)} ·{' '}
              {summary.source === 'llm' ? t.report.sourceLlm : t.report.sourceHeuristic}
            </p>
          </>
        )}
        <div className="action-row">
          <Button variant={summary === undefined ? 'primary' : 'secondary'} disabled={writing} onClick={write}>
            {writing ? t.sessions.summaryWriting : summary === undefined ? t.sessions.summaryWrite : t.sessions.summaryRewrite}
          </Button>
          {writing && (
            <Button variant="ghost" onClick={() => { tasks.abort(ROUTE_SUMMARY_TASK); }}>
              {t.common.stop}
            </Button>
          )}
        </div>
        {/* Stopped: the summary stays as it was; no offline text takes its place. */}
        {taskStatus === 'aborted' && (
          <p className="muted stopped-line" role="status">
            {t.common.stopped}
          </p>
        )}
      </div>
    </Card>
  );
}
