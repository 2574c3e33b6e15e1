// What the Dialog Mirror screen derives from the document and its own state:
// titles from file names, localised anonymised names, the current dialog and
// the reports it shows, the stats and storage lines. Pure, tested without a DOM.

import type { AppData, DialogFocus, DialogImport, DialogReport, Settings } from '../../document/types';
import type { TextTable } from '../../i18n/languages';
import { participantLetter } from '../participants';
import { totalRedactions } from '../redact';

/** The focus selection when the page is shown, in the order of choosing. */
export const INITIAL_FOCUS: readonly DialogFocus[] = ['repeated_patterns', 'conflict', 'repair'];

/** The file's name without its last extension, when a character other than a period follows it. */
export function titleFromFileName(fileName: string): string {
  const dot = fileName.lastIndexOf('.');
  // Nothing but periods can follow the last one, so any character will do.
  return dot >= 0 && dot < fileName.length - 1 ? fileName.slice(0, dot) : fileName;
}

/** Every participant's neutral name by position: A for the first, Z for the 26th, A again for the 27th. */
export function withLocalisedNames(dialog: DialogImport, t: TextTable): DialogImport {
  return {
    ...dialog,
    participants: dialog.participants.map((participant, position) => ({
      ...participant,
      anonymizedName: t.dialogs.defaultParticipant({ letter: participantLetter(position) }),
    })),
  };
}

/** The preview with the participant the user says they are; the empty id is no choice. */
export function withUserParticipant(dialog: DialogImport, participantId: string): DialogImport {
  return {
    ...dialog,
    userParticipantId: participantId,
    participants: dialog.participants.map((participant) => ({ ...participant, isUser: participant.id === participantId })),
  };
}

export function toggleFocus(selection: readonly DialogFocus[], key: DialogFocus): readonly DialogFocus[] {
  return selection.includes(key) ? selection.filter((chosen) => chosen !== key) : [...selection, key];
}

/** Which dialog and report the screen shows; the preview is a dialog not yet written. */
export interface DialogView {
  readonly preview?: DialogImport | undefined;
  readonly selectedDialogId?: string | undefined;
  readonly selectedReportId?: string | undefined;
}

/**
 * The view once an analysis has stored its report: that report alone, unless
 * the user moved on to another preview meanwhile, which stays.
 */
export function viewAfterAnalysis(view: DialogView, dialogId: string, reportId: string): DialogView {
  if (view.preview !== undefined && view.preview.id !== dialogId) return view;
  return { selectedDialogId: dialogId, selectedReportId: reportId };
}

/** The preview, else the selected dialog, else the first stored one. */
export function currentDialog(
  data: AppData,
  preview: DialogImport | undefined,
  selectedDialogId: string | undefined,
): DialogImport | undefined {
  return preview ?? data.dialogs.find((dialog) => dialog.id === selectedDialogId) ?? data.dialogs[0];
}

export function reportsOf(data: AppData, dialogId: string | undefined): readonly DialogReport[] {
  return dialogId === undefined ? [] : data.dialogReports.filter((report) => report.dialogImportId === dialogId);
}

/** How many reports each dialog has, by dialog id. */
export function reportCounts(reports: readonly DialogReport[]): ReadonlyMap<string, number> {
  const counts = new Map<string, number>();
  for (const report of reports) counts.set(report.dialogImportId, (counts.get(report.dialogImportId) ?? 0) + 1);
  return counts;
}

/** The selected report alone while it exists, else every report of the current dialog. */
export function shownReports(
  data: AppData,
  dialog: DialogImport | undefined,
  selectedReportId: string | undefined,
): readonly DialogReport[] {
  const selected = data.dialogReports.find((report) => report.id === selectedReportId);
  return selected ? [selected] : reportsOf(data, dialog?.id);
}

export function formatDate(timestamp: string, t: TextTable): string {
  const date = new Date(timestamp);
  return Number.isNaN(date.getTime()) ? timestamp : date.toLocaleDateString(t.locale);
}

export function statsLine(dialog: DialogImport, reportCount: number, t: TextTable): string {
  const participants = dialog.participants.length;
  const stats =
    dialog.messagesPurgedAt === undefined
      ? t.dialogs.stats({ messages: dialog.parsedMessages.length, participants })
      : t.dialogs.statsPurged({ participants, date: formatDate(dialog.messagesPurgedAt, t) });
  return reportCount > 0 ? `${stats} · ${t.report.count({ count: reportCount })}` : stats;
}

/** What the preview says about replaced contact data; undefined when redaction was off at import. */
export function redactionLine(dialog: DialogImport, t: TextTable): string | undefined {
  const counts = dialog.redactionCounts;
  if (counts === undefined) return undefined;
  if (totalRedactions(counts) === 0) return t.dialogs.redactedNothing;
  const list = Object.entries(counts)
    .filter(([, count]) => count > 0)
    .map(([kind, count]) => t.dialogs.redactionKinds[kind as keyof typeof counts]({ count }));
  return t.dialogs.redacted({ list: list.join(', ') });
}

/** The muted note under the consent text: what is kept, what is replaced, for how long. */
export function storageNote(settings: Settings, t: TextTable): string {
  const d = t.dialogs;
  return [
    settings.deleteRawDialogsAfterAnalysis ? d.storageRawDropped : d.storageRawKept,
    settings.redactDialogs ? d.storageRedacted : '',
    settings.dialogRetentionDays > 0 ? d.storageRetention({ days: settings.dialogRetentionDays }) : d.storageKeep,
    d.storageSettingsHint,
  ]
    .filter((text) => text !== '')
    .join(' ');
}

/**
 * A paste text longer than this is not put into the text area: laying out
 * and painting megabytes of text in a text field holds the page for seconds
 * on every frame that touches it. The field shows its size instead.
 */
export const LONG_PASTE_LENGTH = 50_000;

export function isLongPaste(text: string): boolean {
  return text.length > LONG_PASTE_LENGTH;
}

/** Lines of a text as the text parsers count them: one more than its line feeds. */
export function lineCount(text: string): number {
  let lines = 1;
  for (let at = text.indexOf('\n'); at !== -1; at = text.indexOf('\n', at + 1)) lines++;
  return lines;
}

/** Larger files are refused before they are read: a year of busy chat is a few megabytes. */
export const MAX_IMPORT_MEGABYTES = 25;
const MAX_IMPORT_BYTES = MAX_IMPORT_MEGABYTES * 1024 * 1024;

/** Why a chosen file cannot be imported, judged by its size before reading it. */
export function fileSizeProblem(size: number, t: TextTable): string | undefined {
  return size > MAX_IMPORT_BYTES ? t.dialogs.fileTooLarge({ megabytes: MAX_IMPORT_MEGABYTES }) : undefined;
}

const SNIFFED_LENGTH = 65_536;

/** Text exports hold no NUL; undecodable bytes read as U+FFFD, and many of them mark a binary file. */
function looksBinary(text: string): boolean {
  const head = text.slice(0, SNIFFED_LENGTH);
  if (head.includes('\u0000')) return true;
  const undecodable = head.split('\uFFFD').length - 1;
  return undecodable > 8 && undecodable * 100 > head.length;
}

/** Why the text of a chosen file cannot be imported; undefined when it can. */
export function fileTextProblem(text: string, t: TextTable): string | undefined {
  if (text.trim() === '') return t.dialogs.fileEmpty;
  return looksBinary(text) ? t.dialogs.fileNotText : undefined;
}
