// Message numbers cited by the model, turned into the ids of the messages a
// part's prompt showed. Anything else the model writes is dropped.

import { asArray } from '../../model/answers';
import type { ParsedMessage } from '../../document/types';
import type { DialogPart } from './parts';

/** Evidence of one finding in one part's answer. */
export const PART_EVIDENCE_LIMIT = 6;

/** A decimal whole number, optionally signed, with white space around it. */
const DECIMAL_TEXT = /^\s*[+-]?\d+\s*$/;

/** A cited number: numbers as they are, decimal texts read, empty text 0, anything else nothing. */
function citedNumber(entry: unknown): number | undefined {
  if (typeof entry === 'number') return entry;
  if (typeof entry !== 'string') return undefined;
  if (entry.trim() === '') return 0;
  return DECIMAL_TEXT.test(entry) ? Number(entry) : undefined;
}

/**
 * The ids of the cited messages that lie inside the part, in citation order,
 * each once, at most six.
 */
export function evidenceToMessageIds(
  evidence: unknown,
  part: DialogPart,
  messages: readonly Pick<ParsedMessage, 'id'>[],
): string[] {
  const ids: string[] = [];
  for (const entry of asArray(evidence)) {
    const number = citedNumber(entry);
    if (number === undefined || !Number.isInteger(number) || number <= part.start || number > part.end) continue;
    const id = messages[number - 1]?.id;
    if (id === undefined || ids.includes(id)) continue;
    ids.push(id);
    if (ids.length === PART_EVIDENCE_LIMIT) break;
  }
  return ids;
}
