// Document updates of the Dialog Mirror: stored dialogs and their reports.
// New and re-saved records go in front; an update that finds nothing to
// change returns the same document.

import type { AppData, DialogImport, DialogReport } from '../document/types';

function inFront<T extends { readonly id: string }>(list: readonly T[], record: T): readonly T[] {
  if (list[0] === record) return list;
  return [record, ...list.filter((other) => other.id !== record.id)];
}

/** Stores a dialog in front of the list, replacing a stored one with its id. */
export function saveDialog(data: AppData, dialog: DialogImport): AppData {
  const dialogs = inFront(data.dialogs, dialog);
  return dialogs === data.dialogs ? data : { ...data, dialogs };
}

/** Stores a report in front of the list, replacing a stored one with its id. */
export function saveReport(data: AppData, report: DialogReport): AppData {
  const dialogReports = inFront(data.dialogReports, report);
  return dialogReports === data.dialogReports ? data : { ...data, dialogReports };
}

function withoutRawText(dialog: DialogImport): DialogImport {
  if (dialog.rawText === undefined) return dialog;
  const copy: { -readonly [Key in keyof DialogImport]: DialogImport[Key] } = { ...dialog };
  delete copy.rawText;
  return copy;
}

/** An analysed dialog as it is stored: with its raw text only when it was imported to keep it. */
export function analysedForm(dialog: DialogImport): DialogImport {
  return dialog.deleteRawAfterAnalysis ? withoutRawText(dialog) : dialog;
}

/** Stores an analysed dialog, in its analysed form, and its new report in one update. */
export function saveAnalysis(data: AppData, dialog: DialogImport, report: DialogReport): AppData {
  return saveReport(saveDialog(data, analysedForm(dialog)), report);
}

/**
 * Removes a dialog and every report made from it. Self Map items that came
 * from those reports stay; their source then reads as a deleted report.
 */
export function deleteDialog(data: AppData, dialogId: string): AppData {
  const dialogs = data.dialogs.filter((dialog) => dialog.id !== dialogId);
  const dialogReports = data.dialogReports.filter((report) => report.dialogImportId !== dialogId);
  if (dialogs.length === data.dialogs.length && dialogReports.length === data.dialogReports.length) return data;
  return { ...data, dialogs, dialogReports };
}

export function deleteReport(data: AppData, reportId: string): AppData {
  const dialogReports = data.dialogReports.filter((report) => report.id !== reportId);
  return dialogReports.length === data.dialogReports.length ? data : { ...data, dialogReports };
}

/**
 * Stores a finished analysis: the dialog as it was when the analysis started
 * and its report. A dialog that was stored then and has been deleted since
 * stays deleted, and its report is dropped with it.
 */
export function storeFinishedAnalysis(
  data: AppData,
  dialog: DialogImport,
  report: DialogReport,
  storedAtStart: boolean,
): AppData {
  if (storedAtStart && !data.dialogs.some((stored) => stored.id === dialog.id)) return data;
  return saveAnalysis(data, dialog, report);
}

/** Changes one stored dialog in its place, the answer to its date-order question, say. */
export function updateDialog(data: AppData, dialogId: string, change: (dialog: DialogImport) => DialogImport): AppData {
  const position = data.dialogs.findIndex((dialog) => dialog.id === dialogId);
  const stored = data.dialogs[position];
  if (stored === undefined) return data;
  const next = change(stored);
  return next === stored ? data : { ...data, dialogs: data.dialogs.with(position, next) };
}
