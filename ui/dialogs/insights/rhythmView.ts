// The words and tables of the rhythm picture, from its figures: summaries for
// each chart, rows of the data tables and the bars. Pure, so the same texts
// serve the screen and the Markdown export.

import type { DialogImport } from '../../document/types';
import type { TextTable } from '../../i18n/languages';
import { formatCount, formatDay, formatDecimal, formatDuration, hourLabel, weekdayNames } from './format';
import type { ParticipantRhythm, RhythmFigures } from './rhythm';

/** Participants drawn in the bar charts; the tables list them all. */
export const BAR_LIMIT = 8;

export type NameOf = (participantId: string) => string;

/** The names of a dialog's participants, as the report cards show them. */
export function namesOf(dialog: DialogImport, anonymize: boolean, t: TextTable): NameOf {
  const names = new Map(
    dialog.participants.map((participant) => [
      participant.id,
      anonymize && participant.anonymizedName !== '' ? participant.anonymizedName : participant.displayName,
    ]),
  );
  return (participantId) => names.get(participantId) ?? t.common.unknown;
}

/** The names of the weekly chart's series, the shared one last. */
export function seriesNames(figures: RhythmFigures, nameOf: NameOf, t: TextTable): string[] {
  const names = figures.series.map(nameOf);
  if (figures.others > 0) names.push(t.insights.othersSeries({ count: formatCount(figures.others, t.locale) }));
  return names;
}

export function weeklySummary(figures: RhythmFigures, binWeeks: number, t: TextTable): string[] {
  const { locale } = t;
  const s = t.insights;
  const first = figures.weeks[0];
  const last = figures.weeks.at(-1);
  if (first === undefined || last === undefined) return [];
  let busiest = first;
  let busiestTotal = 0;
  for (const week of figures.weeks) {
    const total = week.counts.reduce((sum, count) => sum + count, 0);
    if (total > busiestTotal) {
      busiest = week;
      busiestTotal = total;
    }
  }
  const lines = [
    s.weeklySummary({
      messages: formatCount(figures.timedMessages, locale),
      weeks: formatCount(figures.weeks.length, locale),
      first: formatDay(first.start, locale),
      last: formatDay(last.start, locale),
    }),
    s.busiestWeek({ week: formatDay(busiest.start, locale), count: formatCount(busiestTotal, locale) }),
  ];
  if (binWeeks > 1) lines.push(s.binned({ weeks: formatCount(binWeeks, locale) }));
  return lines;
}

export function weeklyRows(figures: RhythmFigures, t: TextTable): string[][] {
  return figures.weeks.map((week) => [
    formatDay(week.start, t.locale),
    ...week.counts.map((count) => formatCount(count, t.locale)),
    formatCount(week.counts.reduce((sum, count) => sum + count, 0), t.locale),
  ]);
}

export function heatmapSummary(figures: RhythmFigures, t: TextTable): string {
  let best = { weekday: 0, hour: 0, count: -1 };
  figures.heatmap.forEach((row, weekday) => {
    row.forEach((count, hour) => {
      if (count > best.count) best = { weekday, hour, count };
    });
  });
  return t.insights.heatmapSummary({
    weekday: weekdayNames(t.locale)[best.weekday] ?? '',
    hour: hourLabel(best.hour, t.locale),
    count: formatCount(best.count, t.locale),
  });
}

/** One row per weekday, one column per hour. */
export function heatmapRows(figures: RhythmFigures, t: TextTable): string[][] {
  const names = weekdayNames(t.locale);
  return figures.heatmap.map((row, weekday) => [names[weekday] ?? '', ...row.map((count) => formatCount(count, t.locale))]);
}

export function hourColumns(t: TextTable): string[] {
  return [t.insights.columns.weekday, ...Array.from({ length: 24 }, (_, hour) => hourLabel(hour, t.locale))];
}

export function replyText(participant: ParticipantRhythm, t: TextTable): string {
  return participant.medianReplySeconds === undefined ? t.insights.noReplies : formatDuration(participant.medianReplySeconds, t.locale);
}

export function lengthText(participant: ParticipantRhythm, t: TextTable): string {
  return `${formatDecimal(participant.medianLength, t.locale)} (${formatDecimal(participant.meanLength, t.locale)})`;
}

/** Participants with messages, most first: the ones the bar charts draw. */
export function barParticipants(figures: RhythmFigures): ParticipantRhythm[] {
  return figures.participants
    .filter((participant) => participant.messages > 0)
    .sort((a, b) => b.messages - a.messages)
    .slice(0, BAR_LIMIT);
}

/** The per-participant table: every participant, in the dialog's order. */
export function participantRows(figures: RhythmFigures, nameOf: NameOf, t: TextTable): string[][] {
  const { locale } = t;
  return figures.participants.map((participant) => [
    nameOf(participant.participantId),
    formatCount(participant.messages, locale),
    replyText(participant, t),
    formatCount(participant.replies, locale),
    formatCount(participant.conversationStarts, locale),
    formatDecimal(participant.medianLength, locale),
    formatDecimal(participant.meanLength, locale),
  ]);
}

export function participantColumns(t: TextTable, timed: boolean): string[] {
  const c = t.insights.columns;
  return timed
    ? [c.participant, c.messages, c.medianReply, c.replies, c.starts, c.medianLength, c.meanLength]
    : [c.participant, c.messages, c.medianLength, c.meanLength];
}

/** The table's rows without the time columns, for a dialog without times. */
export function untimedRows(rows: readonly (readonly string[])[]): string[][] {
  return rows.map(([name = '', messages = '', , , , median = '', mean = '']) => [name, messages, median, mean]);
}
