import { useEffect, useMemo, useState } from 'react';
import { isolateDirection } from '../../common/bidi';
import type { DialogImport } from '../../document/types';
import { Card } from '../../shell/elements';
import { useTexts } from '../../shell/texts';
import { ChartFigure } from './charts/ChartFigure';
import { Heatmap } from './charts/Heatmap';
import { PagedTable } from './charts/PagedTable';
import { ParticipantBars, type Bar } from './charts/ParticipantBars';
import { WeeklyChart, weeklyBins } from './charts/WeeklyChart';
import { formatCount } from './format';
import { cachedRhythmFigures, type ParticipantRhythm } from './rhythm';
import {
  barParticipants,
  heatmapRows,
  heatmapSummary,
  hourColumns,
  lengthText,
  namesOf,
  participantColumns,
  participantRows,
  replyText,
  seriesNames,
  untimedRows,
  weeklyRows,
  weeklySummary,
} from './rhythmView';

const TABLE_PAGE = 26;
const CHARTS = 5;


/**
 * How many of the charts are drawn: none in the task that counts the
 * figures, then one more each task, so drawing the whole picture of a long
 * dialog never holds the page for one long task.
 */
function useStaged(total: number): number {
  const [shown, setShown] = useState(0);
  useEffect(() => {
    if (shown >= total) return undefined;
    const timer = setTimeout(() => { setShown(shown + 1); }, 0);
    return () => { clearTimeout(timer); };
  }, [shown, total]);
  return shown;
}

export interface RhythmPictureProps {
  readonly dialog: DialogImport;
  /** Names as the report cards show them; the preview always shows the display names. */
  readonly anonymize: boolean;
}

/** Who writes how much, when, how fast each answers, who starts: drawn from the stored messages. */
export function RhythmPicture({ dialog, anonymize }: RhythmPictureProps) {
  const texts = useTexts();
  const t = texts.insights;
  const { locale } = texts;
  const figures = cachedRhythmFigures(dialog);
  const nameOf = useMemo(() => namesOf(dialog, anonymize, texts), [dialog, anonymize, texts]);
  const stage = useStaged(CHARTS);
  const timed = figures.untimed === undefined;
  const rows = useMemo(() => participantRows(figures, nameOf, texts), [figures, nameOf, texts]);
  const bars = barParticipants(figures);
  const seriesOf = (participant: ParticipantRhythm) => {
    const index = figures.series.indexOf(participant.participantId);
    return index >= 0 ? index : figures.others > 0 ? figures.series.length : undefined;
  };
  const bar = (participant: ParticipantRhythm, value: number | undefined, valueText: string): Bar => ({
    name: isolateDirection(nameOf(participant.participantId)),
    value,
    valueText,
    series: seriesOf(participant),
  });
  const participantTable = (columns: readonly number[]) => () => (
    <PagedTable
      caption={t.columns.participant}
      columns={columns.map((column) => participantColumns(texts, true)[column] ?? '')}
      rows={rows.map((row) => columns.map((column) => row[column] ?? ''))}
      pageSize={TABLE_PAGE}
    />
  );

  if (dialog.parsedMessages.length === 0) {
    return (
      <Card className="rhythm-card stack compact">
        <h3>{t.rhythmTitle}</h3>
        <p className="muted">{t.purged}</p>
      </Card>
    );
  }

  const bins = timed ? weeklyBins(figures.weeks, seriesNames(figures, nameOf, texts).length) : undefined;
  const names = seriesNames(figures, nameOf, texts);
  return (
    <Card className="rhythm-card stack">
      <div className="stack compact">
        <h3>{t.rhythmTitle}</h3>
        <p className="muted">{t.rhythmLead}</p>
        {!timed && <p className="rhythm-note">{figures.untimed === 'undecided' ? t.undecidedTimes : t.noTimes}</p>}
        {timed && figures.backwardSteps > 0 && (
          <p className="muted">{t.backwardSteps({ count: formatCount(figures.backwardSteps, locale) })}</p>
        )}
      </div>
      {bins !== undefined && stage > 0 && (
        <ChartFigure
          className="weekly-figure"
          title={t.weeklyTitle}
          summary={weeklySummary(figures, bins.binWeeks, texts)}
          table={() => (
            <PagedTable
              caption={t.weeklyTitle}
              columns={[t.columns.week, ...names, t.columns.messages]}
              rows={weeklyRows(figures, texts)}
              pageSize={TABLE_PAGE}
            />
          )}
        >
          <WeeklyChart bins={bins} locale={locale} />
          <ul className="chart-legend">
            {names.map((name, index) => (
              <li key={index}>
                <span className={`swatch series-${String(index)}`} aria-hidden="true" />
                <bdi>{name}</bdi>
              </li>
            ))}
          </ul>
        </ChartFigure>
      )}
      {timed && stage > 1 && (
        <ChartFigure
          className="heatmap-figure"
          title={t.heatmapTitle}
          summary={[heatmapSummary(figures, texts)]}
          table={() => <PagedTable caption={t.heatmapTitle} columns={hourColumns(texts)} rows={heatmapRows(figures, texts)} pageSize={7} />}
        >
          <Heatmap heatmap={figures.heatmap} locale={locale} />
        </ChartFigure>
      )}
      {timed && stage > 2 && (
        <ChartFigure className="reply-figure" title={t.replyTitle} summary={[t.replySummary]} table={participantTable([0, 2, 3])}>
          <ParticipantBars
            className="reply-chart"
            bars={bars.map((participant) => bar(participant, participant.medianReplySeconds, replyText(participant, texts)))}
          />
        </ChartFigure>
      )}
      {timed && stage > 3 && (
        <ChartFigure
          className="starts-figure"
          title={t.startsTitle}
          summary={[t.startsSummary({ conversations: formatCount(figures.conversations, locale) })]}
          table={participantTable([0, 4])}
        >
          <ParticipantBars
            className="starts-chart"
            bars={bars.map((participant) => bar(participant, participant.conversationStarts, formatCount(participant.conversationStarts, locale)))}
          />
        </ChartFigure>
      )}
      {(stage > 4 || (!timed && stage > 0)) && (
        <ChartFigure
          className="length-figure"
          title={t.lengthTitle}
          summary={[t.lengthSummary]}
          table={() => (
            <PagedTable
              caption={t.lengthTitle}
              columns={participantColumns(texts, false)}
              rows={untimedRows(rows)}
              pageSize={TABLE_PAGE}
            />
          )}
        >
          <ParticipantBars
            className="length-chart"
            bars={bars.map((participant) => bar(participant, participant.medianLength, lengthText(participant, texts)))}
          />
        </ChartFigure>
      )}
    </Card>
  );
}
