// The import report in the user's words: the lines the preview, the dialog
// card and the Markdown export show, and why an import found no message.

import type { ImportReport } from '../../document/types';
import type { TextTable } from '../../i18n/languages';
import type { ImportRefusal } from '../dialogParser';
import { formatCount } from './format';

export type CountKey = keyof TextTable['insights']['countLabels'];

/** The counts that add up to the lines read, in the order shown; zero counts are left out except messages. */
const COUNT_KEYS = ['messages', 'continuationLines', 'systemLines', 'mediaMarkers', 'emptyMessages', 'blankLines', 'unreadLines'] as const;

export interface CountRow {
  readonly key: CountKey;
  readonly label: string;
  readonly value: string;
}

/** Lines read first, then each bucket that holds any; call markers under messages. */
export function countRows(report: ImportReport, t: TextTable): CountRow[] {
  const labels = t.insights.countLabels;
  const row = (key: CountKey, count: number): CountRow => ({ key, label: labels[key], value: formatCount(count, t.locale) });
  const rows = [row(report.format === 'telegram_json' ? 'entries' : 'lines', report.lines)];
  for (const key of COUNT_KEYS) {
    if (key !== 'messages' && report[key] === 0) continue;
    rows.push(row(key, report[key]));
    if (key === 'messages' && report.callMarkers > 0) rows.push(row('callMarkers', report.callMarkers));
  }
  return rows;
}

/** Format, date order with its reason, and clock, one sentence each. */
export function reportLines(report: ImportReport, t: TextTable): string[] {
  const s = t.insights;
  const lines = [s.formatLine({ format: s.formats[report.format] })];
  if (report.dateOrderBasis !== undefined) {
    const order = report.dateOrder === undefined ? '' : s.dateOrders[report.dateOrder];
    const line = report.dateOrderLine === undefined ? '' : formatCount(report.dateOrderLine, t.locale);
    lines.push(s.dateOrderBases[report.dateOrderBasis]({ order, line }));
  }
  if (report.clock !== undefined) lines.push(s.clocks[report.clock]);
  return lines;
}

/** Whether the user is asked how the export's dates are written: while undecided, and again once answered. */
export function asksForDateOrder(report: ImportReport | undefined): boolean {
  const basis = report?.dateOrderBasis;
  return basis === 'undecidable' || basis === 'conflicting' || basis === 'chosen';
}

/** The counts of an import that found no message, as one list. */
export function noMessagesDetail(report: ImportReport | undefined, t: TextTable): string | undefined {
  if (report === undefined) return undefined;
  const counts = countRows(report, t)
    .filter((row) => row.key !== 'messages')
    .map((row) => `${row.label}: ${row.value}`);
  return t.insights.noMessagesDetail({ counts: counts.join(', ') });
}

const LISTED_CHATS = 10;

/** What the screen adds to a refused import's English message, in the page's language. */
export function refusalDetail(refusal: ImportRefusal, t: TextTable): string {
  if (refusal.kind === 'telegram_html') return t.insights.telegramHtml;
  const names = refusal.chats.map((name) => (name === '' ? t.common.unknown : name));
  const shown = names.slice(0, LISTED_CHATS).join(', ');
  const more = names.length > LISTED_CHATS ? ` ${t.insights.moreParticipants({ count: formatCount(names.length - LISTED_CHATS, t.locale) })}` : '';
  return t.insights.accountChats({ count: names.length, chats: `${shown}${more}` });
}
