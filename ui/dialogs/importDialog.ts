// The import entry: picks the parser, redacts contact data when asked and
// builds the dialog record. Nothing is stored here.

import type { DialogParser } from './dialogParser';
import { manualPasteParser, plainTextParser } from './plainTextParser';
import { makeId } from '../document/ids';
import type { DialogImport, ParsedMessage, RedactionCounts } from '../document/types';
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

/**
 * Reads a dialog from an export or pasted text. Fails with a
 * `DialogImportError` only for Telegram exports that hold no single chat.
 */
export function importDialog(text: string, title: string, options: ImportOptions): DialogImport {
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
