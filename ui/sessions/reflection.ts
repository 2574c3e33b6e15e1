// A reflection on one note: ask the chosen provider, read its answer, and fall
// back to the offline placeholder when the local model fails.

import type { SelfMapSuggestion, SessionDefinition, Settings } from '../document/types';
import { textsFor } from '../i18n/languages';
import { clipText, extractJsonObject, parseSuggestedItems } from '../model/answers';
import { fitTextToContext } from '../model/contextGuard';
import { MockProvider } from '../model/mockProvider';
import { sessionCategory } from '../model/prompts';
import type { ModelProvider } from '../model/provider';
import { REFLECTION_SCHEMA } from '../model/schemas';
import { HostCommandError } from '../platform/host';
import { buildSessionPrompt } from './sessionPrompt';

export interface ReflectionResult {
  readonly reflection: string;
  readonly suggestions: readonly SelfMapSuggestion[];
}

export const FALLBACK_TEXT_LIMIT = 160;
export const REFLECTION_LIMIT = 6000;

/** The writing itself, offered as one tentative item of the session's category. */
export function fallbackSuggestion(sessionId: string, writing: string): SelfMapSuggestion[] {
  const text = writing.trim();
  if (text === '') return [];
  return [
    {
      category: sessionCategory(sessionId),
      text: text.length > FALLBACK_TEXT_LIMIT ? `${text.slice(0, FALLBACK_TEXT_LIMIT)}…` : text,
      confidence: 'low',
      sourceSessionId: sessionId,
    },
  ];
}

/**
 * The reflection and suggestions in a model answer. An answer without a JSON
 * object or with an empty reflection is kept whole as the reflection (that is
 * what the placeholder provider gives), with the writing as the suggestion.
 */
export function parseReflectionAnswer(answer: string, sessionId: string, writing: string): ReflectionResult {
  const object = extractJsonObject(answer);
  const reflection = object === undefined ? '' : clipText(object.reflection, REFLECTION_LIMIT);
  if (object === undefined || reflection === '') {
    return { reflection: answer.trim(), suggestions: fallbackSuggestion(sessionId, writing) };
  }
  const suggestions = parseSuggestedItems(object.selfMapItems, { sourceSessionId: sessionId }, sessionCategory(sessionId));
  return { reflection, suggestions: suggestions.length > 0 ? suggestions : fallbackSuggestion(sessionId, writing) };
}

/**
 * What the offline notice quotes of a failure: the message of an error the
 * provider raised. The desktop host's own failure texts, and failures that
 * are not error objects, give no reason.
 */
export function offlineReason(failure: unknown): string {
  return failure instanceof Error && !(failure instanceof HostCommandError) ? failure.message : '';
}

export interface ReflectionRequest {
  /** The localised session. */
  readonly session: SessionDefinition;
  readonly writing: string;
}

export interface ReflectOptions {
  /** Stops the request; an aborted reflection fails with the signal's reason and has no fallback. */
  readonly signal?: AbortSignal;
}

/**
 * Asks the provider chosen for these settings for a reflection. A
 * failure of the local model gives the placeholder reflection with an offline
 * notice; a failure of the placeholder itself goes to the caller.
 */
export async function reflectOnNote(
  request: ReflectionRequest,
  settings: Settings,
  provider: ModelProvider,
  options: ReflectOptions = {},
): Promise<ReflectionResult> {
  const { session, writing } = request;
  const build = (text: string) => buildSessionPrompt(session, text, settings.language);
  const fallback = fallbackSuggestion(session.id, writing);
  const generateOptions = {
    temperature: 0.35,
    maxTokens: 1000,
    contextTokens: 8192,
    ...(provider.id === 'ollama' && { jsonSchema: REFLECTION_SCHEMA }),
    ...(options.signal !== undefined && { signal: options.signal }),
  };
  try {
    // A note longer than the model's context is reflected on from its beginning, and says so.
    const { messages, kept } = await fitTextToContext(provider, writing, build, generateOptions);
    const answer = await provider.generate(messages, generateOptions);
    const result = parseReflectionAnswer(answer, session.id, writing);
    if (kept >= writing.length) return result;
    // The prompt trims the writing, so a cut before a blank counts without it.
    const count = writing.slice(0, kept).trimEnd().length;
    const notice = textsFor(settings.language).engine.reflectedBeginning({ count });
    return { ...result, reflection: `${result.reflection}\n\n${notice}`.trim() };
  } catch (failure) {
    if (provider.id === 'mock' || options.signal?.aborted === true) throw failure;
    const reason = offlineReason(failure);
    const placeholder = await new MockProvider(settings.language).generate(build(writing));
    const notice = textsFor(settings.language).engine.offlineReflection({ error: reason });
    return { reflection: `${placeholder}\n\n${notice}`, suggestions: fallback };
  }
}
