// The import entry: picks the parser, redacts contact data when asked and
// builds the dialog record. Nothing is stored here.

import { DialogImportError, type DialogParser, type ParsedDialog } from './dialogParser';
import { excerptOf } from './importTally';
import { manualPasteParser, plainTextParser } from './plainTextParser';
import { makeId } from '../document/ids';
import type { DialogImport, ImportReport, ParsedMessage, RedactionCounts } from '../document/types';
import { type CountsDraft, redactContactData, redactCounting } from './redact';
import { telegramParser } from './telegramParser';
import { whatsappParser } from './whatsappParser';

/** Asked in this order; the first that can parse the text reads it. */
export const DETECTED_PARSERS: readonly DialogParser[] = [telegramParser, whatsappParser, plainTextParser];

export function detectDialogParser(text: string): DialogParser {
  return DETECTED_PARSERS.find((parser) => parser.canParse(text)) ?? manualPasteParser;
}

export interface ImportOptions {
  /** Leave the raw text out of the record (the setting deleteRawDialogsAfterAnalysis). */
  deleteRawAfterAnalysis: boolean;
  /** Replace contact data in messages and raw text (the setting redactDialogs). */
  redact: boolean;
}

export const TELEGRAM_HTML_MESSAGE =
  'This is a Telegram export in HTML form. Please export the chat as JSON (Chat → ⋮ → Export chat history → Format: JSON).';

/**
 * Telegram Desktop's HTML export of a chat ("messages.html"): a web page
 * whose messages sit in "message" blocks of a "history" block. Read as text,
 * every line of markup would become a message.
 */
function isTelegramHtmlExport(text: string): boolean {
  const head = text.slice(0, 4096).trimStart().toLowerCase();
  if (!head.startsWith('<!doctype html') && !head.startsWith('<html')) return false;
  return text.includes('class="page_wrap"') && /class="message (?:default|service)/.test(text);
}

/**
 * Reads a dialog from an export or pasted text. Fails with a
 * `DialogImportError` for Telegram exports that hold no single chat and for
 * Telegram's HTML exports.
 */
export function importDialog(text: string, title: string, options: ImportOptions): DialogImport {
  if (isTelegramHtmlExport(text)) throw new DialogImportError(TELEGRAM_HTML_MESSAGE, { kind: 'telegram_html' });
  const parsed = detectDialogParser(text).parse(text, title);
  const { messages, counts } = options.redact
    ? redactMessages(parsed.parsedMessages)
    : { messages: parsed.parsedMessages, counts: {} };
  const now = new Date().toISOString();
  return {
    id: makeId('dialog'),
    title: parsed.title,
    sourceType: parsed.sourceType,
    parsedMessages: messages,
    participants: parsed.participants,
    ...(options.deleteRawAfterAnalysis ? {} : { rawText: options.redact ? redactContactData(text).text : text }),
    ...(options.redact ? { redactionCounts: counts } : {}),
    createdAt: now,
    updatedAt: now,
    deleteRawAfterAnalysis: options.deleteRawAfterAnalysis,
    importReport: importReport(parsed, messages, options.redact),
  };
}

/**
 * The parser's report with each participant's messages counted, and the
 * unread lines redacted like the messages before they are cut to excerpts.
 */
function importReport(parsed: ParsedDialog, messages: readonly ParsedMessage[], redact: boolean): ImportReport {
  const counts = new Map<string, number>();
  for (const message of messages) counts.set(message.participantId, (counts.get(message.participantId) ?? 0) + 1);
  const unreadSamples = parsed.report.unreadSamples.map((sample) => ({
    ...sample,
    excerpt: excerptOf(redact ? redactContactData(sample.excerpt).text : sample.excerpt),
  }));
  return {
    ...parsed.report,
    unreadSamples,
    participants: parsed.participants.map((participant) => ({
      participantId: participant.id,
      messages: counts.get(participant.id) ?? 0,
    })),
  };
}

/** Redacts every message text; the counts list kinds in the order first met. */
function redactMessages(messages: readonly ParsedMessage[]): {
  messages: ParsedMessage[];
  counts: RedactionCounts;
} {
  const counts: CountsDraft = {};
  const redactedMessages = messages.map((message) => {
    const text = redactCounting(message.text, counts);
    // Most messages hold no contact data and stay as they are.
    return text === message.text ? message : { ...message, text };
  });
  return { messages: redactedMessages, counts };
}
