// The parts' findings joined into one report. Entries that name the same
// thing (same words, whatever the case and punctuation) become one: the
// first keeps its place and fields, later ones only add their evidence.

import type { DialogMoment } from '../../document/types';
import type { DialogFindings } from './sanitize';

/** Limits of the merged report. */
export const REPORT_LIMITS = {
  patterns: 6,
  conflictCycles: 3,
  needsAndBoundaries: 8,
  moments: 5,
  userCommunicationNotes: 5,
  openQuestions: 6,
  possibleSelfMapItems: 6,
  evidence: 8,
} as const;

/** Every run of characters that are neither letters nor numbers. */
const NOT_LETTER_OR_NUMBER = /[^\p{L}\p{N}]+/gu;

/** Lower case, runs of other characters made one blank, trimmed. */
export function mergeKey(text: string): string {
  return text.toLowerCase().replace(NOT_LETTER_OR_NUMBER, ' ').trim();
}

/** The first ids followed by the later ones not among them, at most eight. */
function joinEvidence(first: readonly string[], later: readonly string[]): readonly string[] {
  if (first.length >= REPORT_LIMITS.evidence) return first;
  const joined = [...first];
  for (const id of later) {
    if (joined.length === REPORT_LIMITS.evidence) break;
    if (!joined.includes(id)) joined.push(id);
  }
  return joined;
}

/**
 * Groups entries by key in the order given; `join`, when given, folds a later
 * entry into the first one of its key. The first `limit` groups remain.
 */
function mergeBy<T>(entries: Iterable<T>, keyOf: (entry: T) => string, limit: number, join?: (first: T, later: T) => T): T[] {
  const groups = new Map<string, T>();
  for (const entry of entries) {
    const key = keyOf(entry);
    const first = groups.get(key);
    if (first === undefined) groups.set(key, entry);
    else if (join !== undefined) groups.set(key, join(first, entry));
  }
  return [...groups.values()].slice(0, limit);
}

function* each<T>(parts: readonly DialogFindings[], list: (part: DialogFindings) => readonly T[]): Generator<T> {
  for (const part of parts) yield* list(part);
}

function citing<T extends { readonly evidenceMessageIds: readonly string[] }>(first: T, later: T): T {
  return { ...first, evidenceMessageIds: joinEvidence(first.evidenceMessageIds, later.evidenceMessageIds) };
}

function marking(first: DialogMoment, later: DialogMoment): DialogMoment {
  return { ...first, messageIds: joinEvidence(first.messageIds, later.messageIds) };
}

const byTitle = (entry: { readonly title: string }) => mergeKey(entry.title);

export function mergeDialogParts(parts: readonly DialogFindings[]): DialogFindings {
  const moments = (list: (part: DialogFindings) => readonly DialogMoment[]) =>
    mergeBy(each(parts, list), byTitle, REPORT_LIMITS.moments, marking);
  return {
    patterns: mergeBy(each(parts, (part) => part.patterns), byTitle, REPORT_LIMITS.patterns, citing),
    conflictCycles: mergeBy(each(parts, (part) => part.conflictCycles), byTitle, REPORT_LIMITS.conflictCycles, citing),
    needsAndBoundaries: mergeBy(
      each(parts, (part) => part.needsAndBoundaries),
      (need) => mergeKey(`${need.category} ${need.text}`),
      REPORT_LIMITS.needsAndBoundaries,
      citing,
    ),
    repairMoments: moments((part) => part.repairMoments),
    closenessMoments: moments((part) => part.closenessMoments),
    ruptureMoments: moments((part) => part.ruptureMoments),
    userCommunicationNotes: mergeBy(
      each(parts, (part) => part.userCommunicationNotes),
      mergeKey,
      REPORT_LIMITS.userCommunicationNotes,
    ),
    openQuestions: mergeBy(each(parts, (part) => part.openQuestions), mergeKey, REPORT_LIMITS.openQuestions),
    possibleSelfMapItems: mergeBy(
      each(parts, (part) => part.possibleSelfMapItems),
      (item) => mergeKey(item.text),
      REPORT_LIMITS.possibleSelfMapItems,
    ),
  };
}
