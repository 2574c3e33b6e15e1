// What a restored document must hold so that every screen can show it and the
// save cycle can write it back. Stored documents are not checked this deeply;
// a backup is a file from anywhere, so it is checked before it replaces the
// user's data.

import { isJsonObject } from '../document/json';
import type { AppData } from '../document/types';

/** Far deeper than any document record; a deeper tree is not one of ours. */
export const MAX_BACKUP_DEPTH = 64;

/**
 * Keys no record has and that would reach an object's prototype if some
 * code copied them by assignment.
 */
const PROTOTYPE_KEYS: ReadonlySet<string> = new Set(['__proto__', 'constructor', 'prototype']);

/**
 * False when the tree nests deeper than `MAX_BACKUP_DEPTH` or holds a
 * prototype key anywhere. Walks without recursion, so a hostile depth cannot
 * exhaust the stack.
 */
export function checkBackupTree(root: unknown): boolean {
  // Two parallel stacks of objects still to visit and their depths; only
  // objects and lists are pushed, as nothing else can nest.
  const values: object[] = [];
  const depths: number[] = [];
  const visit = (value: unknown, depth: number) => {
    if (typeof value === 'object' && value !== null) {
      values.push(value);
      depths.push(depth);
    }
  };
  visit(root, 1);
  while (values.length > 0) {
    const value = values.pop() as object;
    const depth = depths.pop() as number;
    if (depth > MAX_BACKUP_DEPTH) return false;
    if (Array.isArray(value)) {
      for (const element of value as unknown[]) visit(element, depth + 1);
      continue;
    }
    for (const key in value) {
      if (PROTOTYPE_KEYS.has(key)) return false;
      visit((value as Record<string, unknown>)[key], depth + 1);
    }
  }
  return true;
}

type FieldKind = 'text' | 'list' | 'object' | 'optional text' | 'optional list';

/** The fields of a record that screens and the Markdown export read. */
type RecordShape = Readonly<Record<string, FieldKind>>;

const SUGGESTION: RecordShape = { category: 'text', text: 'text' };

const SESSION_ENTRY: RecordShape = {
  id: 'text',
  sessionId: 'text',
  content: 'text',
  aiReflection: 'optional text',
  suggestedItems: 'optional list',
  createdAt: 'text',
};

const SELF_MAP_ITEM: RecordShape = { id: 'text', category: 'text', text: 'text', confidence: 'optional text' };

const DIALOG: RecordShape = { id: 'text', title: 'text', parsedMessages: 'list', participants: 'list', createdAt: 'text' };

const REPORT: RecordShape = {
  id: 'text',
  dialogImportId: 'text',
  title: 'text',
  summary: 'text',
  patterns: 'list',
  conflictCycles: 'list',
  needsAndBoundaries: 'list',
  repairMoments: 'list',
  closenessMoments: 'list',
  ruptureMoments: 'list',
  userCommunicationNotes: 'list',
  openQuestions: 'list',
  possibleSelfMapItems: 'list',
  evidenceQuotes: 'object',
  createdAt: 'text',
};

const PATTERN: RecordShape = { title: 'text', hypothesis: 'text' };
const CYCLE: RecordShape = { title: 'text', steps: 'list' };
const NEED: RecordShape = { category: 'text', text: 'text' };

function fits(value: unknown, kind: FieldKind): boolean {
  switch (kind) {
    case 'text':
      return typeof value === 'string';
    case 'list':
      return Array.isArray(value);
    case 'object':
      return isJsonObject(value);
    case 'optional text':
      return value === undefined || typeof value === 'string';
    case 'optional list':
      return value === undefined || Array.isArray(value);
  }
}

function isRecord(value: unknown, shape: RecordShape): boolean {
  return isJsonObject(value) && Object.entries(shape).every(([field, kind]) => fits(value[field], kind));
}

function allRecords(values: unknown, shape: RecordShape): boolean {
  return Array.isArray(values) && values.every((value) => isRecord(value, shape));
}

function allTexts(values: unknown): boolean {
  return Array.isArray(values) && values.every((value) => typeof value === 'string');
}

function isReport(value: unknown): boolean {
  if (!isRecord(value, REPORT)) return false;
  const report = value as AppData['dialogReports'][number];
  return (
    allRecords(report.patterns, PATTERN) &&
    allRecords(report.conflictCycles, CYCLE) &&
    report.conflictCycles.every((cycle) => allTexts(cycle.steps)) &&
    allRecords(report.needsAndBoundaries, NEED) &&
    allTexts(report.openQuestions) &&
    allRecords(report.possibleSelfMapItems, SUGGESTION)
  );
}

/** True when every record of the normalised document has the fields screens read. */
export function checkBackupRecords(data: AppData): boolean {
  return (
    allRecords(data.sessionEntries, SESSION_ENTRY) &&
    data.sessionEntries.every((entry) => entry.suggestedItems === undefined || allRecords(entry.suggestedItems, SUGGESTION)) &&
    isJsonObject(data.completedSessions) &&
    allRecords(data.selfMap.items, SELF_MAP_ITEM) &&
    allRecords(data.dialogs, DIALOG) &&
    data.dialogReports.every(isReport)
  );
}
