// Readers for model answers. An answer is untrusted text: these functions
// never throw, test every value's type and cut it to a limit, so whatever the
// model writes ends up as bounded, valid values or as defaults.
//
// Lengths count UTF-16 code units. `String.prototype.trim` removes exactly the
// white space this program uses everywhere (the Unicode space separators,
// tab, line terminators, vertical tab, form feed and U+FEFF).

import { isJsonObject, type JsonObject } from '../document/json';
import {
  CONFIDENCE_LEVELS,
  SELF_MAP_CATEGORIES,
  type SelfMapCategory,
  type SelfMapSuggestion,
} from '../document/types';

/** The source a suggestion came from; exactly one of these is given. */
export type SuggestionSource = { readonly sourceSessionId: string } | { readonly sourceReportId: string };

export const SUGGESTION_LIMIT = 4;
export const SUGGESTION_TEXT_LIMIT = 240;

function parseObject(candidate: string): JsonObject | undefined {
  if (candidate === '') return undefined;
  try {
    const parsed: unknown = JSON.parse(candidate);
    return isJsonObject(parsed) ? parsed : undefined;
  } catch {
    return undefined;
  }
}

/**
 * Finds the JSON object in a model answer: the whole answer, else the stretch
 * from the first "{" to the last "}" (which skips a preface or Markdown
 * fences). A list, a bare value or two objects side by side give nothing.
 */
export function extractJsonObject(answer: string): JsonObject | undefined {
  const first = answer.indexOf('{');
  const last = answer.lastIndexOf('}');
  const braced = first !== -1 && last > first ? answer.slice(first, last + 1) : '';
  return parseObject(answer) ?? parseObject(braced);
}

/** Text trimmed and cut to `limit` code units; anything else is empty text. */
export function clipText(value: unknown, limit = 800): string {
  return typeof value === 'string' ? value.trim().slice(0, Math.max(0, limit)) : '';
}

export function asArray(value: unknown): readonly unknown[] {
  return Array.isArray(value) ? (value as unknown[]) : [];
}

export function asObject(value: unknown): JsonObject {
  return isJsonObject(value) ? value : {};
}

/** The value when it is exactly one of the allowed texts, else the fallback. */
export function pickEnum<T extends string>(value: unknown, allowed: readonly T[], fallback: T): T {
  return typeof value === 'string' && (allowed as readonly string[]).includes(value) ? (value as T) : fallback;
}

/** Non-empty clipped texts of a list, at most `maxCount` of them. */
export function clipTextList(value: unknown, maxCount: number, limit = 300): string[] {
  return asArray(value)
    .map((element) => clipText(element, limit))
    .filter((text) => text !== '')
    .slice(0, Math.max(0, maxCount));
}

/** Self Map suggestions from a model's item list, with their source attached. */
export function parseSuggestedItems(
  value: unknown,
  source: SuggestionSource,
  fallbackCategory: SelfMapCategory = 'open_question',
): SelfMapSuggestion[] {
  return asArray(value)
    .map(asObject)
    .map((item) => ({
      category: pickEnum(item.category, SELF_MAP_CATEGORIES, fallbackCategory),
      text: clipText(item.text, SUGGESTION_TEXT_LIMIT),
      confidence: pickEnum(item.confidence, CONFIDENCE_LEVELS, 'low'),
      ...source,
    }))
    .filter((suggestion) => suggestion.text !== '')
    .slice(0, SUGGESTION_LIMIT);
}
