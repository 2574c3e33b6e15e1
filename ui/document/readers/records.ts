// Readers for the records kept in the document's lists. Each field falls
// back to the default a record of that kind starts with; optional fields of
// the wrong kind are left out.

import { participantIdFor, UNKNOWN_PARTICIPANT_NAME } from '../ids';
import { makeId, type IdPrefix } from '../ids';
import { isJsonObject, type JsonObject } from '../json';
import {
  CLOCKS,
  CONFIDENCE_LEVELS,
  DATE_ORDER_BASES,
  DATE_ORDERS,
  DIALOG_FOCUS_KEYS,
  IMPORT_FORMATS,
  DIALOG_SOURCE_TYPES,
  NEED_CATEGORIES,
  REDACTION_KINDS,
  REPORT_SOURCES,
  SELF_MAP_CATEGORIES,
  WHOSE_VALUES,
  type ConflictCycle,
  type DialogImport,
  type DialogMoment,
  type DialogPattern,
  type DialogReport,
  type EvidenceQuote,
  type ImportReport,
  type NeedOrBoundary,
  type ParticipantMessageCount,
  type Participant,
  type ParsedMessage,
  type SelfMapItem,
  type SelfMapSuggestion,
  type SessionEntry,
  type UnreadLine,
} from '../types';
import {
  ABSENT,
  count,
  flag,
  list,
  number,
  oneOf,
  optionalFlag,
  optionalList,
  optionalCount,
  optionalOneOf,
  optionalRecord,
  optionalText,
  recordReader,
  stamp,
  text,
  texts,
  uniqueId,
  type FieldRule,
  type ReadContext,
} from './fields';

const randomId = (prefix: IdPrefix) => uniqueId(() => makeId(prefix));
const created = stamp('updatedAt');
const updated = stamp('createdAt');
/** Unknown categories become open questions, as in suggestions of the model. */
const category = oneOf(SELF_MAP_CATEGORIES, 'open_question');
const confidence = oneOf(CONFIDENCE_LEVELS, 'low');
const messageIds = texts();

export const readSuggestion = recordReader<SelfMapSuggestion>({
  category,
  text: text(''),
  confidence,
  sourceSessionId: optionalText,
  sourceReportId: optionalText,
});

export const readSessionEntry = recordReader<SessionEntry>({
  id: randomId('entry'),
  sessionId: text(''),
  content: text(''),
  aiReflection: optionalText,
  suggestedItems: optionalList(readSuggestion),
  createdAt: created,
  updatedAt: updated,
});

export const readSelfMapItem = recordReader<SelfMapItem>({
  id: randomId('self'),
  category,
  text: text(''),
  // Absent reads as "low" everywhere, so an unknown level is left out.
  confidence: optionalOneOf(CONFIDENCE_LEVELS),
  sourceSessionId: optionalText,
  sourceReportId: optionalText,
  userEdited: flag(false),
  createdAt: created,
  updatedAt: updated,
});

// ---- Dialogs ----

/** A participant without an id gets the one its name gives, made unique. */
function participantId(record: JsonObject, context: ReadContext): string {
  const name = record.displayName;
  const base = participantIdFor(typeof name === 'string' ? name : '');
  let id = base;
  for (let suffix = 2; context.takenIds.has(id); suffix += 1) id = `${base}_${suffix}`;
  return id;
}

export const readParticipant = recordReader<Participant>({
  id: uniqueId(participantId),
  displayName: text(UNKNOWN_PARTICIPANT_NAME),
  anonymizedName: text(''),
  isUser: optionalFlag,
});

export const readMessage = recordReader<ParsedMessage>({
  id: randomId('msg'),
  participantId: text(''),
  text: text(''),
  timestamp: optionalText,
  sourceLine: number(0),
});

/** Counts of the known kinds; other entries would have no name on screen. */
const redactionCounts: FieldRule = (value) => {
  if (!isJsonObject(value)) return ABSENT;
  const fits = ([kind, count]: [string, unknown]) =>
    (REDACTION_KINDS as readonly string[]).includes(kind) && typeof count === 'number';
  const entries = Object.entries(value);
  return entries.every(fits) ? value : Object.fromEntries(entries.filter(fits));
};

const readUnreadLine = recordReader<UnreadLine>({ line: count, excerpt: text('') });

const readParticipantCount = recordReader<ParticipantMessageCount>({ participantId: text(''), messages: count });

/** Counts a hand-edited file got wrong read as 0; the report is shown, never trusted for more. */
export const readImportReport = recordReader<ImportReport>({
  format: oneOf(IMPORT_FORMATS, 'manual_paste'),
  dateOrder: optionalOneOf(DATE_ORDERS),
  dateOrderBasis: optionalOneOf(DATE_ORDER_BASES),
  dateOrderLine: optionalCount,
  clock: optionalOneOf(CLOCKS),
  lines: count,
  messages: count,
  callMarkers: count,
  continuationLines: count,
  systemLines: count,
  mediaMarkers: count,
  emptyMessages: count,
  blankLines: count,
  unreadLines: count,
  unreadSamples: list(readUnreadLine),
  participants: list(readParticipantCount),
});

export const readDialog = recordReader<DialogImport>({
  id: randomId('dialog'),
  title: text(''),
  sourceType: oneOf(DIALOG_SOURCE_TYPES, 'manual_paste'),
  parsedMessages: list(readMessage),
  participants: list(readParticipant),
  rawText: optionalText,
  redactionCounts,
  createdAt: created,
  updatedAt: updated,
  // Without the choice recorded, keep to the privacy default: no raw text.
  deleteRawAfterAnalysis: flag(true),
  userParticipantId: optionalText,
  messagesPurgedAt: optionalText,
  importReport: optionalRecord(readImportReport),
});

// ---- Reports ----

const readPattern = recordReader<DialogPattern>({
  id: randomId('pattern'),
  title: text(''),
  hypothesis: text(''),
  confidence,
  evidenceMessageIds: messageIds,
});

const readCycle = recordReader<ConflictCycle>({
  id: randomId('cycle'),
  title: text(''),
  steps: texts(),
  possibleTrigger: optionalText,
  possibleProtectiveStrategies: texts(),
  evidenceMessageIds: messageIds,
});

const readNeed = recordReader<NeedOrBoundary>({
  id: randomId('need'),
  category: oneOf(NEED_CATEGORIES, 'need'),
  text: text(''),
  whose: oneOf(WHOSE_VALUES, 'unclear'),
  confidence,
  evidenceMessageIds: messageIds,
});

const readMoment = recordReader<DialogMoment>({
  id: randomId('moment'),
  title: text(''),
  description: text(''),
  messageIds,
});

const readQuoteFields = recordReader<EvidenceQuote>({
  index: number(0),
  participantId: text(''),
  timestamp: optionalText,
  text: text(''),
});

/** A quote is stored under its message's id, which stands in for a missing `messageId`. */
function readQuote(quote: JsonObject, messageId: string, context: ReadContext): EvidenceQuote {
  const read = readQuoteFields(quote, context);
  return typeof read.messageId === 'string' ? read : { ...read, messageId };
}

const evidenceQuotes: FieldRule = (value, context) => {
  if (!isJsonObject(value)) return {};
  let changed = false;
  const entries: [string, EvidenceQuote][] = [];
  for (const [messageId, quote] of Object.entries(value)) {
    if (!isJsonObject(quote)) {
      changed = true;
      continue;
    }
    const read = readQuote(quote, messageId, context);
    changed ||= (read as unknown) !== quote;
    entries.push([messageId, read]);
  }
  // fromEntries defines own keys, so an id such as "__proto__" stays a key.
  return changed ? Object.fromEntries(entries) : value;
};

export const readReport = recordReader<DialogReport>({
  id: randomId('report'),
  dialogImportId: text(''),
  focus: texts(DIALOG_FOCUS_KEYS),
  title: text(''),
  summary: text(''),
  patterns: list(readPattern),
  conflictCycles: list(readCycle),
  needsAndBoundaries: list(readNeed),
  repairMoments: list(readMoment),
  closenessMoments: list(readMoment),
  ruptureMoments: list(readMoment),
  userCommunicationNotes: texts(),
  openQuestions: texts(),
  possibleSelfMapItems: list(readSuggestion),
  createdAt: stamp(),
  source: oneOf(REPORT_SOURCES, 'heuristic'),
  evidenceQuotes,
});
