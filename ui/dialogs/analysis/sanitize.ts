// One part's model answer made into bounded, valid findings. Every value is
// type-tested and cut; findings without a title, text or valid evidence are
// dropped, so whatever the model writes, the part holds only usable entries.

import { makeId } from '../../document/ids';
import {
  CONFIDENCE_LEVELS,
  NEED_CATEGORIES,
  WHOSE_VALUES,
  type ConflictCycle,
  type DialogMoment,
  type DialogPattern,
  type DialogReport,
  type NeedOrBoundary,
  type ParsedMessage,
} from '../../document/types';
import { asArray, asObject, clipText, clipTextList, parseSuggestedItems, pickEnum } from '../../model/answers';
import type { JsonObject } from '../../document/json';
import { evidenceToMessageIds } from './evidence';
import type { DialogPart } from './parts';

/** The findings of one part, or of a whole report after the merge. */
export type DialogFindings = Pick<
  DialogReport,
  | 'patterns'
  | 'conflictCycles'
  | 'needsAndBoundaries'
  | 'repairMoments'
  | 'closenessMoments'
  | 'ruptureMoments'
  | 'userCommunicationNotes'
  | 'openQuestions'
  | 'possibleSelfMapItems'
>;

export interface SanitizedPart extends DialogFindings {
  readonly summary: string;
}

/** How many entries of each kind one part may contribute, and text lengths. */
export const PART_LIMITS = {
  summary: 1500,
  patterns: 4,
  conflictCycles: 2,
  needsAndBoundaries: 5,
  moments: 3,
  userCommunicationNotes: 4,
  openQuestions: 5,
} as const;

export const TEXT_LIMITS = {
  title: 120,
  hypothesis: 800,
  step: 300,
  steps: 6,
  trigger: 300,
  strategies: 4,
  needText: 400,
  description: 600,
} as const;

/**
 * Builds entries from a list in the answer until `limit` of them are kept;
 * `build` gives nothing for an entry that is to be dropped.
 */
function readList<T>(value: unknown, limit: number, build: (entry: JsonObject) => T | undefined): T[] {
  const kept: T[] = [];
  for (const entry of asArray(value)) {
    if (kept.length === limit) break;
    const built = build(asObject(entry));
    if (built !== undefined) kept.push(built);
  }
  return kept;
}

export function sanitizeDialogPart(
  answer: JsonObject,
  part: DialogPart,
  messages: readonly Pick<ParsedMessage, 'id'>[],
  reportId: string,
): SanitizedPart {
  const evidenceOf = (entry: JsonObject) => evidenceToMessageIds(entry.evidence, part, messages);

  const moments = (value: unknown) =>
    readList<DialogMoment>(value, PART_LIMITS.moments, (entry) => {
      const title = clipText(entry.title, TEXT_LIMITS.title);
      const messageIds = evidenceOf(entry);
      if (title === '' || messageIds.length === 0) return undefined;
      return { id: makeId('moment'), title, description: clipText(entry.description, TEXT_LIMITS.description), messageIds };
    });

  return {
    summary: clipText(answer.summary, PART_LIMITS.summary),
    patterns: readList<DialogPattern>(answer.patterns, PART_LIMITS.patterns, (entry) => {
      const title = clipText(entry.title, TEXT_LIMITS.title);
      const hypothesis = clipText(entry.hypothesis, TEXT_LIMITS.hypothesis);
      const evidenceMessageIds = evidenceOf(entry);
      if (title === '' || hypothesis === '' || evidenceMessageIds.length === 0) return undefined;
      const confidence = pickEnum(entry.confidence, CONFIDENCE_LEVELS, 'low');
      return { id: makeId('pattern'), title, hypothesis, confidence, evidenceMessageIds };
    }),
    conflictCycles: readList<ConflictCycle>(answer.conflictCycles, PART_LIMITS.conflictCycles, (entry) => {
      const title = clipText(entry.title, TEXT_LIMITS.title);
      const steps = clipTextList(entry.steps, TEXT_LIMITS.steps, TEXT_LIMITS.step);
      const evidenceMessageIds = evidenceOf(entry);
      if (title === '' || steps.length === 0 || evidenceMessageIds.length === 0) return undefined;
      const possibleTrigger = clipText(entry.possibleTrigger, TEXT_LIMITS.trigger);
      return {
        id: makeId('cycle'),
        title,
        steps,
        ...(possibleTrigger === '' ? {} : { possibleTrigger }),
        possibleProtectiveStrategies: clipTextList(entry.protectiveStrategies, TEXT_LIMITS.strategies, TEXT_LIMITS.step),
        evidenceMessageIds,
      };
    }),
    needsAndBoundaries: readList<NeedOrBoundary>(answer.needsAndBoundaries, PART_LIMITS.needsAndBoundaries, (entry) => {
      const text = clipText(entry.text, TEXT_LIMITS.needText);
      const evidenceMessageIds = evidenceOf(entry);
      if (text === '' || evidenceMessageIds.length === 0) return undefined;
      return {
        id: makeId('need'),
        category: pickEnum(entry.category, NEED_CATEGORIES, 'need'),
        text,
        whose: pickEnum(entry.whose, WHOSE_VALUES, 'unclear'),
        confidence: pickEnum(entry.confidence, CONFIDENCE_LEVELS, 'low'),
        evidenceMessageIds,
      };
    }),
    repairMoments: moments(answer.repairMoments),
    closenessMoments: moments(answer.closenessMoments),
    ruptureMoments: moments(answer.ruptureMoments),
    userCommunicationNotes: clipTextList(answer.communicationNotes, PART_LIMITS.userCommunicationNotes),
    openQuestions: clipTextList(answer.openQuestions, PART_LIMITS.openQuestions),
    possibleSelfMapItems: parseSuggestedItems(answer.selfMapItems, { sourceReportId: reportId }),
  };
}
