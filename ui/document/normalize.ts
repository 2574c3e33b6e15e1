// Every document read from storage or from a backup passes through here:
// older schemas are migrated, missing parts filled in, settings merged.

import { isJsonObject, type JsonObject } from './json';
import { defaultAppData } from './defaults';
import { migrations } from './migrations';
import { readDocumentLists } from './readers/documentLists';
import { mergeSettings } from './settings';
import { builtInSessions } from './sessions';
import { SCHEMA_VERSION, type AppData, type SelfMap } from './types';

/** A stored document that this version of the app cannot read. */
export class DocumentVersionError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'DocumentVersionError';
  }
}

export function newerSchemaMessage(version: number): string {
  return `This data was written by a newer Nivra (schema ${version}); this app understands up to ${SCHEMA_VERSION}.`;
}

export function unknownSchemaMessage(version: number): string {
  return `This data has an unknown schema version (${version}) and cannot be opened.`;
}

function storedVersion(document: JsonObject): number {
  const { version } = document;
  if (typeof version !== 'number') return 1;
  // A fraction is no schema at all, not even a newer one.
  if (!Number.isInteger(version) || version < 1) throw new DocumentVersionError(unknownSchemaMessage(version));
  if (version > SCHEMA_VERSION) throw new DocumentVersionError(newerSchemaMessage(version));
  return version;
}

function migrate(document: JsonObject): JsonObject {
  let current = document;
  for (let version = storedVersion(document); version < SCHEMA_VERSION; version += 1) {
    const step = migrations.get(version);
    if (!step) throw new DocumentVersionError(unknownSchemaMessage(version));
    current = step(current);
  }
  return current;
}

// A list or map of the wrong kind, which every screen would trip over, is
// replaced by the empty default; the elements of lists are read afterwards.
function storedList<T>(value: unknown, fallback: readonly T[]): readonly T[] {
  return Array.isArray(value) ? (value as T[]) : fallback;
}

function storedMap<T>(value: unknown, fallback: T): T {
  return isJsonObject(value) ? (value as T) : fallback;
}

function storedSelfMap(value: unknown, fallback: SelfMap): SelfMap {
  if (!isJsonObject(value)) return fallback;
  if (Array.isArray(value.items) && typeof value.updatedAt === 'string') return value as unknown as SelfMap;
  return {
    ...value,
    items: storedList(value.items, fallback.items),
    updatedAt: typeof value.updatedAt === 'string' ? value.updatedAt : fallback.updatedAt,
  };
}

/**
 * The current document for a value parsed from a document's JSON text. A
 * value that is not an object gives the default document; a document of a
 * newer or unknown schema fails with a `DocumentVersionError` and nothing of
 * it is changed. `routeSummary` and unknown top-level keys pass through.
 * Elements of the lists are read by `readDocumentLists`; a record without a
 * creation time is given the time the defaults were made.
 */
export function normalizeAppData(parsed: unknown, defaults: AppData = defaultAppData()): AppData {
  if (!isJsonObject(parsed)) return defaults;
  const document = migrate({ ...parsed });
  const data: AppData = {
    ...defaults,
    ...document,
    version: SCHEMA_VERSION,
    sessions: builtInSessions,
    sessionEntries: storedList(document.sessionEntries, defaults.sessionEntries),
    completedSessions: storedMap(document.completedSessions, defaults.completedSessions),
    selfMap: storedSelfMap(document.selfMap, defaults.selfMap),
    dialogs: storedList(document.dialogs, defaults.dialogs),
    dialogReports: storedList(document.dialogReports, defaults.dialogReports),
    settings: mergeSettings(defaults.settings, document.settings),
  };
  return readDocumentLists(data, defaults.selfMap.updatedAt);
}
