// The records of the user document. Everything here is plain data that
// serialises to JSON; an optional field that is not set is absent, never null.
// Timestamps are ISO 8601 text in UTC with milliseconds ("…T00:00:00.000Z").

import type { Language } from '../i18n/detectLanguage';

export type Timestamp = string;

export const SELF_MAP_CATEGORIES = [
  'desire',
  'fear',
  'pattern',
  'part',
  'value',
  'body_signal',
  'future_self',
  'decision_tension',
  'open_question',
  'next_step',
] as const;
export type SelfMapCategory = (typeof SELF_MAP_CATEGORIES)[number];

/** Ordered from weakest to strongest. */
export const CONFIDENCE_LEVELS = ['low', 'medium', 'high'] as const;
export type Confidence = (typeof CONFIDENCE_LEVELS)[number];

export interface Settings {
  /** "mock" or "ollama"; any other text selects the offline provider. */
  readonly provider: string;
  readonly ollamaEndpoint: string;
  /** May be empty while the user types a custom tag. */
  readonly ollamaModel: string;
  readonly language: Language;
  readonly anonymizeDialogNames: boolean;
  readonly deleteRawDialogsAfterAnalysis: boolean;
  readonly redactDialogs: boolean;
  /** 0 or below keeps dialog messages until the dialog is deleted. */
  readonly dialogRetentionDays: number;
}

export interface SessionDefinition {
  readonly id: string;
  readonly title: string;
  readonly subtitle: string;
  readonly description: string;
  readonly ritual: string;
  readonly prompts: readonly string[];
  readonly createdAt: Timestamp;
  readonly updatedAt: Timestamp;
}

export interface SelfMapSuggestion {
  readonly category: SelfMapCategory;
  readonly text: string;
  readonly confidence: Confidence;
  readonly sourceSessionId?: string;
  readonly sourceReportId?: string;
}

export interface SessionEntry {
  readonly id: string;
  readonly sessionId: string;
  readonly content: string;
  readonly aiReflection?: string;
  readonly suggestedItems?: readonly SelfMapSuggestion[];
  readonly createdAt: Timestamp;
  readonly updatedAt: Timestamp;
}

export interface SelfMapItem {
  readonly id: string;
  readonly category: SelfMapCategory;
  readonly text: string;
  /** Readers treat an absent value as "low". */
  readonly confidence?: Confidence;
  readonly sourceSessionId?: string;
  readonly sourceReportId?: string;
  readonly userEdited: boolean;
  readonly createdAt: Timestamp;
  readonly updatedAt: Timestamp;
}

export interface SelfMap {
  /** Newest first. */
  readonly items: readonly SelfMapItem[];
  readonly updatedAt: Timestamp;
}

export interface RouteSummary {
  readonly text: string;
  readonly source: 'llm' | 'heuristic';
  readonly createdAt: Timestamp;
}

// ---- Imported dialogs ----

export const DIALOG_SOURCE_TYPES = ['telegram_json', 'whatsapp_txt', 'plain_text', 'manual_paste'] as const;
export type DialogSourceType = (typeof DIALOG_SOURCE_TYPES)[number];

export interface Participant {
  /** "p_" followed by a slug of the name; unique within the dialog. */
  readonly id: string;
  readonly displayName: string;
  readonly anonymizedName: string;
  readonly isUser?: boolean;
}

export interface ParsedMessage {
  readonly id: string;
  readonly participantId: string;
  /** Never empty; lines of one message are joined by a line feed. */
  readonly text: string;
  /** As the export writes it; never converted to a date. */
  readonly timestamp?: string;
  /** Input line for text formats, the message id for Telegram exports. */
  readonly sourceLine: number;
}

export const REDACTION_KINDS = ['email', 'link', 'iban', 'address', 'phone'] as const;
export type RedactionKind = (typeof REDACTION_KINDS)[number];

/** Replacements per kind, in the order the kinds were first found. */
export type RedactionCounts = Readonly<Partial<Record<RedactionKind, number>>>;

/** The export form the import recognised: the parser, and for WhatsApp the phone's form. */
export const IMPORT_FORMATS = ['whatsapp_android', 'whatsapp_ios', 'telegram_json', 'plain_text', 'manual_paste'] as const;
export type ImportFormat = (typeof IMPORT_FORMATS)[number];

/** How the dates of an export are written: day, month or year first. */
export const DATE_ORDERS = ['day_first', 'month_first', 'year_first'] as const;
export type DateOrder = (typeof DATE_ORDERS)[number];

/**
 * Why the import reads the dates in its order: a first field above 12 (so
 * the day comes first) or a second one (the month first) on `dateOrderLine`;
 * fields that fit either order (`undecidable`) or both on different lines
 * (`conflicting`), where the user is asked; the user's answer (`chosen`); or
 * a format whose dates are written one way only (`fixed`).
 */
export const DATE_ORDER_BASES = ['first_above_12', 'second_above_12', 'undecidable', 'conflicting', 'chosen', 'fixed'] as const;
export type DateOrderBasis = (typeof DATE_ORDER_BASES)[number];

export const CLOCKS = ['12h', '24h'] as const;
export type Clock = (typeof CLOCKS)[number];

/** A line the import could not read: its number (the entry's position for Telegram) and its start. */
export interface UnreadLine {
  readonly line: number;
  /** Cut to a short excerpt, contact data replaced when redaction was on. */
  readonly excerpt: string;
}

export interface ParticipantMessageCount {
  readonly participantId: string;
  readonly messages: number;
}

/**
 * What the import read and what it left: every line of a text export (every
 * entry of a Telegram message list) is counted in exactly one of `messages`,
 * `continuationLines`, `systemLines`, `mediaMarkers`, `emptyMessages`,
 * `blankLines` and `unreadLines`, so they add up to `lines`.
 */
export interface ImportReport {
  readonly format: ImportFormat;
  /** Absent for formats without dates, and while the order is undecided. */
  readonly dateOrder?: DateOrder;
  /** Absent for formats without dates. */
  readonly dateOrderBasis?: DateOrderBasis;
  /** The line that decided the order (the first that did). */
  readonly dateOrderLine?: number;
  /** Absent for formats without times. */
  readonly clock?: Clock;
  readonly lines: number;
  readonly messages: number;
  /** Messages that only mark a call ("Missed voice call"); counted among `messages` too. */
  readonly callMarkers: number;
  readonly continuationLines: number;
  /** Notices without a sender, and Telegram service entries. */
  readonly systemLines: number;
  /** Placeholders of media left out of the export, and Telegram media without a caption. */
  readonly mediaMarkers: number;
  /** Message lines (or entries) with nothing to read. */
  readonly emptyMessages: number;
  readonly blankLines: number;
  readonly unreadLines: number;
  /** The first three unread lines. */
  readonly unreadSamples: readonly UnreadLine[];
  /** Every participant with the number of messages read, in the order of `participants`. */
  readonly participants: readonly ParticipantMessageCount[];
}

export interface DialogImport {
  readonly id: string;
  readonly title: string;
  readonly sourceType: DialogSourceType;
  /** In input order; emptied by the retention purge. */
  readonly parsedMessages: readonly ParsedMessage[];
  /** In the order of their first message. */
  readonly participants: readonly Participant[];
  readonly rawText?: string;
  /** Present exactly when redaction was on at import. */
  readonly redactionCounts?: RedactionCounts;
  readonly createdAt: Timestamp;
  readonly updatedAt: Timestamp;
  readonly deleteRawAfterAnalysis: boolean;
  readonly userParticipantId?: string;
  /** Set when the retention purge removed the messages. */
  readonly messagesPurgedAt?: Timestamp;
  /** What the import read and left; absent in dialogs imported before it was kept. */
  readonly importReport?: ImportReport;
}

// ---- Dialog reports ----

/** Written by the local model, or by the offline heuristics. */
export const REPORT_SOURCES = ['llm', 'heuristic'] as const;
export type ReportSource = (typeof REPORT_SOURCES)[number];

export const DIALOG_FOCUS_KEYS = [
  'conflict',
  'closeness',
  'boundaries',
  'emotional_distance',
  'repeated_patterns',
  'decision',
  'communication_style',
  'repair',
] as const;
export type DialogFocus = (typeof DIALOG_FOCUS_KEYS)[number];

export const NEED_CATEGORIES = ['need', 'boundary', 'fear', 'desire', 'value'] as const;
export type NeedCategory = (typeof NEED_CATEGORIES)[number];

export const WHOSE_VALUES = ['user', 'other', 'both', 'unclear'] as const;
export type Whose = (typeof WHOSE_VALUES)[number];

export interface DialogPattern {
  readonly id: string;
  readonly title: string;
  readonly hypothesis: string;
  readonly confidence: Confidence;
  readonly evidenceMessageIds: readonly string[];
}

export interface ConflictCycle {
  readonly id: string;
  readonly title: string;
  readonly steps: readonly string[];
  /** Absent when empty. */
  readonly possibleTrigger?: string;
  readonly possibleProtectiveStrategies: readonly string[];
  readonly evidenceMessageIds: readonly string[];
}

export interface NeedOrBoundary {
  readonly id: string;
  readonly category: NeedCategory;
  readonly text: string;
  readonly whose: Whose;
  readonly confidence: Confidence;
  readonly evidenceMessageIds: readonly string[];
}

/** One moment of repair, closeness or rupture. */
export interface DialogMoment {
  readonly id: string;
  readonly title: string;
  /** May be empty. */
  readonly description: string;
  readonly messageIds: readonly string[];
}

/** A stored quote of a cited message; it outlives the retention purge. */
export interface EvidenceQuote {
  readonly messageId: string;
  /** 1-based position in the dialog when the report was made. */
  readonly index: number;
  readonly participantId: string;
  readonly timestamp?: string;
  /** Cut to 280 characters followed by "…" when longer. */
  readonly text: string;
}

export type EvidenceQuotes = Readonly<Record<string, EvidenceQuote>>;

export interface DialogReport {
  readonly id: string;
  readonly dialogImportId: string;
  readonly focus: readonly DialogFocus[];
  readonly title: string;
  readonly summary: string;
  readonly patterns: readonly DialogPattern[];
  readonly conflictCycles: readonly ConflictCycle[];
  readonly needsAndBoundaries: readonly NeedOrBoundary[];
  readonly repairMoments: readonly DialogMoment[];
  readonly closenessMoments: readonly DialogMoment[];
  readonly ruptureMoments: readonly DialogMoment[];
  readonly userCommunicationNotes: readonly string[];
  readonly openQuestions: readonly string[];
  readonly possibleSelfMapItems: readonly SelfMapSuggestion[];
  readonly createdAt: Timestamp;
  readonly source: ReportSource;
  readonly evidenceQuotes: EvidenceQuotes;
}

// ---- The document ----

export const SCHEMA_VERSION = 2;

/**
 * The whole user document. Keys of a stored document that are not listed
 * here are carried along unchanged by every update that spreads the document.
 */
export interface AppData {
  readonly version: typeof SCHEMA_VERSION;
  readonly sessions: readonly SessionDefinition[];
  readonly sessionEntries: readonly SessionEntry[];
  /** Session id → when it was marked done; absent means not done. */
  readonly completedSessions: Readonly<Record<string, Timestamp>>;
  readonly selfMap: SelfMap;
  readonly dialogs: readonly DialogImport[];
  readonly dialogReports: readonly DialogReport[];
  readonly settings: Settings;
  readonly routeSummary?: RouteSummary;
}

/** A change of the document: the current document in, the next one out. */
export type DocumentUpdate = (data: AppData) => AppData;
