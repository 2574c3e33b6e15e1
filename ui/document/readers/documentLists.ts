// Reads the elements of every list a stored document keeps, so that screens,
// exports and the purge can take each record as its type says.

import type { AppData, SelfMap, Timestamp } from '../types';
import { readList, type ReadContext } from './fields';
import { readDialog, readReport, readSelfMapItem, readSessionEntry } from './records';

type DocumentLists = Pick<AppData, 'sessionEntries' | 'selfMap' | 'dialogs' | 'dialogReports'>;

/**
 * The lists of a document whose top level is already in shape, each element
 * read: odd elements are mended or dropped, unknown keys kept, and a list
 * (or the Self Map) in which nothing needed mending is the same value.
 * `now` stands in for creation times that a record lacks.
 */
export function readDocumentLists<T extends DocumentLists>(document: T, now: Timestamp): T {
  const context: ReadContext = { now, takenIds: new Set() };
  const sessionEntries = readList(document.sessionEntries, readSessionEntry, context);
  const items = readList(document.selfMap.items, readSelfMapItem, context);
  const dialogs = readList(document.dialogs, readDialog, context);
  const dialogReports = readList(document.dialogReports, readReport, context);
  const selfMap: SelfMap = items === document.selfMap.items ? document.selfMap : { ...document.selfMap, items };
  if (
    sessionEntries === document.sessionEntries &&
    selfMap === document.selfMap &&
    dialogs === document.dialogs &&
    dialogReports === document.dialogReports
  ) {
    return document;
  }
  return { ...document, sessionEntries, selfMap, dialogs, dialogReports };
}
