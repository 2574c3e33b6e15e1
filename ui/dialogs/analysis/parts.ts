// Cutting a dialog into parts that fit the model's context. Parts are ranges
// of consecutive messages; message numbers in prompts and answers count from
// the first message of the whole dialog.

import { runSteps, type Steps } from '../../common/pacing';
import type { ParsedMessage } from '../../document/types';

/** Splitting yields after this many messages. */
const SPLIT_PIECE = 4096;

/** Messages `start` to `end` − 1 (0-based); they carry the numbers `start` + 1 to `end`. */
export interface DialogPart {
  readonly start: number;
  readonly end: number;
}

export const PART_MESSAGE_LIMIT = 120;
export const PART_COST_LIMIT = 7000;
/** Only this much of a message's text counts towards a part's cost. */
const COUNTED_TEXT_LIMIT = 1500;
/** The per-message share of a prompt: number, time, name and line break. */
const MESSAGE_OVERHEAD = 40;

export function messageCost(message: Pick<ParsedMessage, 'text'>): number {
  return Math.min(message.text.length, COUNTED_TEXT_LIMIT) + MESSAGE_OVERHEAD;
}

/** Parts of at most `maxMessages` messages and `maxCost` cost units; none for no messages. */
export function splitDialogIntoParts(
  messages: readonly Pick<ParsedMessage, 'text'>[],
  maxMessages = PART_MESSAGE_LIMIT,
  maxCost = PART_COST_LIMIT,
): DialogPart[] {
  return runSteps(splitSteps(messages, maxMessages, maxCost));
}

/** `splitDialogIntoParts` as steps that yield while a long dialog is read. */
export function* splitSteps(
  messages: readonly Pick<ParsedMessage, 'text'>[],
  maxMessages = PART_MESSAGE_LIMIT,
  maxCost = PART_COST_LIMIT,
): Steps<DialogPart[]> {
  const parts: DialogPart[] = [];
  let start = 0;
  let cost = 0;
  for (let index = 0; index < messages.length; index++) {
    const own = messageCost(messages[index] as Pick<ParsedMessage, 'text'>);
    if (index > start && (index - start >= maxMessages || cost + own > maxCost)) {
      parts.push({ start, end: index });
      start = index;
      cost = 0;
    }
    cost += own;
    if ((index + 1) % SPLIT_PIECE === 0) yield;
  }
  // Whatever follows starts a piece of its own.
  yield;
  if (messages.length > start) parts.push({ start, end: messages.length });
  return parts;
}
