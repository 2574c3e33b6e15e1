// The evidence of one finding as the report card shows it: each cited message
// from the dialog when it is still there (with two messages of context on each
// side), else from the report's own quote. Pure, tested without a DOM.

import type { DialogImport, DialogReport, EvidenceQuote, ParsedMessage } from '../../document/types';
import type { TextTable } from '../../i18n/languages';

/** Findings cite up to 8 messages; the card shows the first 6. */
export const SHOWN_EVIDENCE = 6;
const CONTEXT_MESSAGES = 2;
const CLOSED_LINE_LENGTH = 160;

export interface ContextLine {
  readonly position: number;
  readonly name: string;
  readonly text: string;
  readonly cited: boolean;
}

export interface EvidenceEntry {
  readonly messageId: string;
  readonly label: string;
  readonly name: string;
  /** Cut to 160 characters and "…" when longer. */
  readonly shownText: string;
  /** The neighbourhood in the dialog; absent when the message is gone. */
  readonly context?: readonly ContextLine[];
}

/** Names follow the setting at the moment of drawing; the stored records never change. */
export function participantName(dialog: DialogImport | undefined, participantId: string, anonymize: boolean, t: TextTable): string {
  const participant = dialog?.participants.find((candidate) => candidate.id === participantId);
  if (!participant) return t.common.unknown;
  return anonymize && participant.anonymizedName !== '' ? participant.anonymizedName : participant.displayName;
}

/** Positions of the messages by id, made once per dialog, for cited ids whose quote does not point at them. */
const positionsByMessages = new WeakMap<readonly ParsedMessage[], ReadonlyMap<string, number>>();

function positionsOf(messages: readonly ParsedMessage[]): ReadonlyMap<string, number> {
  let positions = positionsByMessages.get(messages);
  if (positions === undefined) {
    const first = new Map<string, number>();
    messages.forEach((message, position) => {
      if (!first.has(message.id)) first.set(message.id, position);
    });
    positions = first;
    positionsByMessages.set(messages, positions);
  }
  return positions;
}

/**
 * Where a cited message stands in the dialog. The report's quote of it says
 * where it stood when the report was made, which is where it still is; only
 * without such a quote is the dialog searched, so drawing a report of a long
 * dialog does not read all its messages.
 */
function positionOf(messages: readonly ParsedMessage[], messageId: string, quote: EvidenceQuote | undefined): number | undefined {
  const hinted = quote === undefined ? -1 : quote.index - 1;
  if (messages[hinted]?.id === messageId) return hinted;
  return positionsOf(messages).get(messageId);
}

function shortened(text: string): string {
  return text.length > CLOSED_LINE_LENGTH ? `${text.slice(0, CLOSED_LINE_LENGTH)}…` : text;
}

export function evidenceEntries(
  messageIds: readonly string[],
  report: DialogReport,
  dialog: DialogImport | undefined,
  anonymize: boolean,
  t: TextTable,
): readonly EvidenceEntry[] {
  const messages: readonly ParsedMessage[] = dialog?.parsedMessages ?? [];
  const entries: EvidenceEntry[] = [];
  for (const messageId of messageIds.slice(0, SHOWN_EVIDENCE)) {
    const quote = Object.hasOwn(report.evidenceQuotes, messageId) ? report.evidenceQuotes[messageId] : undefined;
    const at = messages.length === 0 ? undefined : positionOf(messages, messageId, quote);
    const message = at === undefined ? undefined : messages[at];
    const text = message?.text ?? quote?.text;
    const participantId = message?.participantId ?? quote?.participantId;
    if (text === undefined || participantId === undefined) continue;
    const position = at === undefined ? quote?.index : at + 1;
    const label =
      message?.timestamp ?? quote?.timestamp ?? t.report.messageNumber({ number: position ?? Number.NaN }).replace('NaN', '?');
    const entry = { messageId, label, name: participantName(dialog, participantId, anonymize, t), shownText: shortened(text) };
    entries.push(at === undefined ? entry : { ...entry, context: contextAround(messages, at, dialog, anonymize, t) });
  }
  return entries;
}

function contextAround(
  messages: readonly ParsedMessage[],
  at: number,
  dialog: DialogImport | undefined,
  anonymize: boolean,
  t: TextTable,
): readonly ContextLine[] {
  const start = Math.max(0, at - CONTEXT_MESSAGES);
  return messages.slice(start, at + CONTEXT_MESSAGES + 1).map((message, offset) => ({
    position: start + offset + 1,
    name: participantName(dialog, message.participantId, anonymize, t),
    text: message.text,
    cited: start + offset === at,
  }));
}
