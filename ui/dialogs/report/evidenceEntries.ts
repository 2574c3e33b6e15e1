// The evidence of one finding as the report card shows it: each cited message
// from the dialog when it is still there (with two messages of context on each
// side), else from the report's own quote. Pure, tested without a DOM.

import type { DialogImport, DialogReport, ParsedMessage } from '../../document/types';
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

function shortened(text: string): string {
  return text.length > CLOSED_LINE_LENGTH ? `${text.slice(0, CLOSED_LINE_LENGTH)}…` : text;
}

/**
 * Each message's place in its dialog, built once per list of messages (a
 * stored dialog's list never changes in place), so drawing a report's
 * evidence does not walk a dialog of many thousands of messages again and
 * again.
 */
const positionsOf = new WeakMap<readonly ParsedMessage[], ReadonlyMap<string, number>>();

function messagePositions(messages: readonly ParsedMessage[]): ReadonlyMap<string, number> {
  let positions = positionsOf.get(messages);
  if (positions === undefined) {
    positions = new Map(messages.map((message, position) => [message.id, position]));
    positionsOf.set(messages, positions);
  }
  return positions;
}

export function evidenceEntries(
  messageIds: readonly string[],
  report: DialogReport,
  dialog: DialogImport | undefined,
  anonymize: boolean,
  t: TextTable,
): readonly EvidenceEntry[] {
  const messages: readonly ParsedMessage[] = dialog?.parsedMessages ?? [];
  const positions = messagePositions(messages);
  const entries: EvidenceEntry[] = [];
  for (const messageId of messageIds.slice(0, SHOWN_EVIDENCE)) {
    const at = positions.get(messageId);
    const message = at === undefined ? undefined : messages[at];
    const quote = Object.hasOwn(report.evidenceQuotes, messageId) ? report.evidenceQuotes[messageId] : undefined;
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
