// Schema migrations, one named step per older version. A released step is
// never edited: a later schema change adds a new step.

import { buildEvidenceQuotes, type ReportCitations } from './evidence';
import { isJsonObject, listOf, type JsonObject } from './json';
import type { ParsedMessage } from './types';

export type Migration = (document: JsonObject) => JsonObject;

function stringsOf(value: unknown): string[] {
  return listOf(value).filter((entry): entry is string => typeof entry === 'string');
}

function citationsOf(report: JsonObject): ReportCitations {
  const cites = (list: unknown) =>
    listOf(list).map((entry) => ({
      evidenceMessageIds: stringsOf(isJsonObject(entry) ? entry.evidenceMessageIds : undefined),
    }));
  const marks = (list: unknown) =>
    listOf(list).map((entry) => ({ messageIds: stringsOf(isJsonObject(entry) ? entry.messageIds : undefined) }));
  return {
    patterns: cites(report.patterns),
    conflictCycles: cites(report.conflictCycles),
    needsAndBoundaries: cites(report.needsAndBoundaries),
    repairMoments: marks(report.repairMoments),
    closenessMoments: marks(report.closenessMoments),
    ruptureMoments: marks(report.ruptureMoments),
  };
}

/** The messages of a stored dialog that have the fields a quote needs. */
function quotableMessagesOf(dialog: JsonObject): ParsedMessage[] {
  const messages: ParsedMessage[] = [];
  for (const entry of listOf(dialog.parsedMessages)) {
    if (!isJsonObject(entry)) continue;
    const { id, participantId, text, timestamp, sourceLine } = entry;
    if (typeof id !== 'string' || typeof participantId !== 'string' || typeof text !== 'string') continue;
    messages.push({
      id,
      participantId,
      text,
      ...(typeof timestamp === 'string' ? { timestamp } : {}),
      sourceLine: typeof sourceLine === 'number' ? sourceLine : 0,
    });
  }
  return messages;
}

function isMissing(value: unknown): boolean {
  return value === undefined || value === null;
}

/**
 * Version 1 had no completion map, and its reports had no `source` and no
 * evidence quotes: reports were made by the offline heuristics, and their
 * quotes are built from the dialog when it is still stored.
 */
export const migrateVersion1To2: Migration = (document) => {
  const dialogs = listOf(document.dialogs).filter(isJsonObject);
  const reports = listOf(document.dialogReports).map((report) => {
    if (!isJsonObject(report)) return report;
    const dialog = dialogs.find((candidate) => candidate.id === report.dialogImportId);
    return {
      ...report,
      source: isMissing(report.source) ? 'heuristic' : report.source,
      evidenceQuotes: isMissing(report.evidenceQuotes)
        ? buildEvidenceQuotes(citationsOf(report), dialog && { parsedMessages: quotableMessagesOf(dialog) })
        : report.evidenceQuotes,
    };
  });
  return {
    ...document,
    completedSessions: isMissing(document.completedSessions) ? {} : document.completedSessions,
    ...(isMissing(document.dialogReports) ? {} : { dialogReports: reports }),
    version: 2,
  };
};

/** The step that lifts a document from the given version to the next. */
export const migrations: ReadonlyMap<number, Migration> = new Map([[1, migrateVersion1To2]]);
