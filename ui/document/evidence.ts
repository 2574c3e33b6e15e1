// Stored quotes of the messages a report cites, so that its evidence can be
// shown after the retention purge has removed the dialog's messages.

import { runSteps, type Steps } from '../common/pacing';
import type { DialogImport, EvidenceQuote, EvidenceQuotes, ParsedMessage } from './types';

export const QUOTE_MAX_LENGTH = 280;
/** The search for cited messages yields after this many messages. */
const SEARCHED_PIECE = 4096;

interface CitesMessages {
  readonly evidenceMessageIds: readonly string[];
}

interface MarksMessages {
  readonly messageIds: readonly string[];
}

/** The parts of a report that cite messages; every `DialogReport` has them. */
export type ReportCitations = {
  readonly [List in 'patterns' | 'conflictCycles' | 'needsAndBoundaries']: readonly CitesMessages[];
} & {
  readonly [List in 'repairMoments' | 'closenessMoments' | 'ruptureMoments']: readonly MarksMessages[];
};

/** Cited ids in report order (findings, then moments), each once. */
export function citedMessageIds(report: ReportCitations): string[] {
  const findings = [...report.patterns, ...report.conflictCycles, ...report.needsAndBoundaries];
  const moments = [...report.repairMoments, ...report.closenessMoments, ...report.ruptureMoments];
  const ids = new Set<string>();
  for (const finding of findings) for (const id of finding.evidenceMessageIds) ids.add(id);
  for (const moment of moments) for (const id of moment.messageIds) ids.add(id);
  return [...ids];
}

export function quoteText(text: string): string {
  return text.length > QUOTE_MAX_LENGTH ? `${text.slice(0, QUOTE_MAX_LENGTH)}…` : text;
}

/**
 * A quote of every cited message that the dialog still holds; ids without a
 * message, or a missing dialog, give no quote.
 */
export function buildEvidenceQuotes(
  report: ReportCitations,
  dialog: Pick<DialogImport, 'parsedMessages'> | undefined,
): EvidenceQuotes {
  return runSteps(evidenceQuoteSteps(report, dialog));
}

/** `buildEvidenceQuotes` as steps that yield while a long dialog is searched. */
export function* evidenceQuoteSteps(
  report: ReportCitations,
  dialog: Pick<DialogImport, 'parsedMessages'> | undefined,
): Steps<EvidenceQuotes> {
  // The first message of a cited id counts; its index is 1-based. Only cited
  // ids are looked for, and the walk ends once all are found, so a long
  // dialog is not indexed whole for a few quotes.
  const cited = citedMessageIds(report);
  const wanted = new Set(cited);
  const found = new Map<string, { readonly message: ParsedMessage; readonly index: number }>();
  const messages = dialog?.parsedMessages ?? [];
  for (let position = 0; position < messages.length && found.size < wanted.size; position++) {
    const message = messages[position];
    if (message !== undefined && wanted.has(message.id) && !found.has(message.id)) {
      found.set(message.id, { message, index: position + 1 });
    }
    if ((position + 1) % SEARCHED_PIECE === 0) yield;
  }
  // Whatever follows starts a piece of its own.
  yield;
  const entries: [string, EvidenceQuote][] = [];
  for (const id of cited) {
    const quoted = found.get(id);
    if (!quoted) continue;
    const { message, index } = quoted;
    entries.push([
      id,
      {
        messageId: message.id,
        index,
        participantId: message.participantId,
        ...(message.timestamp === undefined ? {} : { timestamp: message.timestamp }),
        text: quoteText(message.text),
      },
    ]);
  }
  // fromEntries defines own keys, so an id such as "__proto__" stays a key.
  return Object.fromEntries(entries);
}
