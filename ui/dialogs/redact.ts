// Replaces contact data (e-mail addresses, links, account numbers, street
// addresses, phone numbers) by fixed labels and counts what it replaced.

import { ASCII_DIGIT, CONTACT_PATTERNS, type ContactPattern, LONG_TEXT_LENGTH } from './contactPatterns';
import type { RedactionCounts, RedactionKind } from '../document/types';

/** Counts while they are being added up. */
export type CountsDraft = Partial<Record<RedactionKind, number>>;

export interface RedactionResult {
  text: string;
  /** Kinds in the order of their first replacement; only kinds found. */
  counts: RedactionCounts;
}

/**
 * Applies the patterns one after another, each to the text the previous ones
 * produced. A match the kind does not accept stays as it is and the scan goes
 * on after it.
 */
export function redactContactData(text: string): RedactionResult {
  const counts: CountsDraft = {};
  return { text: redactCounting(text, counts), counts };
}

/** Texts that may hold contact data of any kind: an "@", a link start or a digit. */
const ANY_CONTACT_DATA = /[@\d]|[Hh][Tt][Tt][Pp]|[Ww][Ww][Ww]\./;

/**
 * The redacted text (the same string when nothing was replaced), adding
 * each replacement to `counts`. Kinds new to `counts` go at its end, so
 * folding the texts of a dialog in order keeps the order of first finding.
 */
export function redactCounting(text: string, counts: CountsDraft): string {
  // One search settles most message texts: they hold none of these.
  if (!ANY_CONTACT_DATA.test(text)) return text;
  let current = text;
  const hasDigit = ASCII_DIGIT.test(text);
  for (const contactPattern of CONTACT_PATTERNS) {
    if ((contactPattern.needsDigit && !hasDigit) || !contactPattern.mayMatch(current)) continue;
    const { text: replaced, count } = replaceMatches(current, contactPattern);
    if (count > 0) {
      counts[contactPattern.kind] = (counts[contactPattern.kind] ?? 0) + count;
      current = replaced;
    }
  }
  return current;
}

/** Scans left to right for non-overlapping matches and replaces the accepted ones. */
function replaceMatches(text: string, { label, pattern, longTextSearch, accepts }: ContactPattern) {
  const long = longTextSearch !== undefined && text.length > LONG_TEXT_LENGTH;
  const search = long ? longTextSearch.search : pattern;
  const resumeAt = long ? longTextSearch.resumeAt : undefined;
  const pieces: string[] = [];
  let copiedUpTo = 0;
  let count = 0;
  let from = 0;
  while (from < text.length) {
    const match = leftmostMatch(text, from, search, resumeAt);
    if (match === null) break;
    const matched = match[0];
    const end = match.index + matched.length;
    if (accepts === undefined || accepts(matched)) {
      pieces.push(text.slice(copiedUpTo, match.index), label);
      copiedUpTo = end;
      count++;
    }
    // None of the patterns matches an empty text, so the scan always moves on.
    from = end;
  }
  if (count === 0) return { text, count };
  pieces.push(text.slice(copiedUpTo));
  return { text: pieces.join(''), count };
}

function leftmostMatch(
  text: string,
  from: number,
  pattern: RegExp,
  resumeAt: RegExp | undefined,
): RegExpExecArray | null {
  if (resumeAt !== undefined && from > 0) {
    resumeAt.lastIndex = from;
    const match = resumeAt.exec(text);
    if (match !== null) return match;
  }
  pattern.lastIndex = from;
  return pattern.exec(text);
}

/** The sums of both records; kinds of the second that are new go at the end. */
export function mergeRedactionCounts(first: RedactionCounts, second: RedactionCounts): RedactionCounts {
  const merged: CountsDraft = { ...first };
  for (const [kind, count] of Object.entries(second) as [RedactionKind, number | undefined][]) {
    merged[kind] = (merged[kind] ?? 0) + (count ?? 0);
  }
  return merged;
}

export function totalRedactions(counts: RedactionCounts | undefined): number {
  if (counts === undefined) return 0;
  let total = 0;
  for (const count of Object.values(counts)) total += count;
  return total;
}
