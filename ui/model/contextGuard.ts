// Keeping every prompt inside the model's context. Ollama silently drops what
// does not fit its context window, so before a call the prompt's length is
// estimated in tokens, the context asked for (`num_ctx`) is raised to fit the
// prompt and the answer budget, within the model's context length when the
// server states it, and a prompt that still does not fit is never sent.

import type { ChatMessage, GenerateOptions, ModelProvider } from './provider';

/** The context every request of the program asks for. */
export const DEFAULT_CONTEXT_TOKENS = 8192;
/**
 * The most context Nivra asks for, however long the model's own: the memory a
 * loaded model holds grows with it, by gigabytes at 128k tokens.
 */
export const CONTEXT_CEILING = 32_768;
/** What the server answers with when a request names no answer budget. */
const DEFAULT_ANSWER_TOKENS = 900;
/** The chat template's markers around each message. */
const MESSAGE_OVERHEAD_TOKENS = 8;
/** Slack for the template around the whole conversation and for rounding. */
const MARGIN_TOKENS = 64;
/** The context asked for grows in steps of this. */
const CONTEXT_STEP = 1024;

/**
 * Token costs per UTF-16 code unit in sixths of a token, set low in
 * characters per token so the estimate errs on the long side:
 * Latin letters, punctuation and white space 3 characters per token (English
 * runs near 4 in common tokenizers); digits 1 (Mistral's tokenizers split
 * numbers into digits); Cyrillic, Greek, Armenian, Georgian, Hebrew, Arabic
 * and the Indic scripts 1.5; Han, kana and Hangul 1; every other character 1,
 * and characters beyond the basic plane (emoji among them) 2 tokens each.
 */
const SIXTHS = { latin: 2, digit: 6, alphabet: 4, ideograph: 6, other: 6, astral: 12 } as const;

function sixthsOf(code: number): number {
  if (code >= 0x30 && code <= 0x39) return SIXTHS.digit;
  if (code < 0x0250 || (code >= 0x1e00 && code <= 0x206f)) return SIXTHS.latin;
  if ((code >= 0x0370 && code <= 0x0dff) || (code >= 0x10a0 && code <= 0x10ff)) return SIXTHS.alphabet;
  if (
    (code >= 0x3040 && code <= 0x30ff) ||
    (code >= 0x3400 && code <= 0x9fff) ||
    (code >= 0xac00 && code <= 0xd7af) ||
    (code >= 0xf900 && code <= 0xfaff)
  ) {
    return SIXTHS.ideograph;
  }
  if (code >= 0xd800 && code <= 0xdbff) return SIXTHS.astral; // counted once, at the high surrogate
  if (code >= 0xdc00 && code <= 0xdfff) return 0;
  return SIXTHS.other;
}

/** A conservative estimate of the tokens `text` takes. */
export function estimateTokens(text: string): number {
  let sixths = 0;
  for (let i = 0; i < text.length; i++) sixths += sixthsOf(text.charCodeAt(i));
  return Math.ceil(sixths / 6);
}

/**
 * The length in UTF-16 code units of the longest beginning of `text` that
 * takes at most `budget` tokens; a surrogate pair is never cut in half.
 */
export function fittingPrefixLength(text: string, budget: number): number {
  const limit = Math.max(0, budget) * 6;
  let sixths = 0;
  for (let i = 0; i < text.length; i++) {
    sixths += sixthsOf(text.charCodeAt(i));
    if (sixths > limit) return i;
    // A high surrogate is taken only together with its low one.
    if (sixthsOf(text.charCodeAt(i)) === SIXTHS.astral) i++;
  }
  return text.length;
}

/** The tokens a request takes: its prompt, the schema, the answer budget and slack. */
export function neededTokens(messages: readonly ChatMessage[], options: GenerateOptions): number {
  let tokens = MARGIN_TOKENS + (options.maxTokens ?? DEFAULT_ANSWER_TOKENS);
  for (const message of messages) tokens += MESSAGE_OVERHEAD_TOKENS + estimateTokens(message.content);
  if (options.jsonSchema !== undefined) tokens += estimateTokens(JSON.stringify(options.jsonSchema));
  return tokens;
}

/** The context the request asks for of itself; the server's default when none. */
function requestedContext(options: GenerateOptions): number {
  const { contextTokens } = options;
  return contextTokens !== undefined && contextTokens > 0 ? contextTokens : DEFAULT_CONTEXT_TOKENS;
}

/**
 * How much context a request may use with a model of this context length:
 * the model's own length up to the ceiling, or, when the server does not say,
 * no more than the request asks for.
 */
export function contextWindow(contextLength: number | undefined, options: GenerateOptions): number {
  if (contextLength === undefined) return requestedContext(options);
  return Math.min(contextLength, CONTEXT_CEILING);
}

export interface ContextPlan {
  /** The context to ask for (`num_ctx`); undefined leaves the request's own. */
  readonly contextTokens: number | undefined;
  readonly fits: boolean;
}

/**
 * The context for a request needing `needed` tokens: the request's own when
 * that is enough, else enough for it in whole steps, within `window`.
 */
export function planContext(needed: number, options: GenerateOptions, window: number): ContextPlan {
  const requested = requestedContext(options);
  if (needed <= requested && requested <= window) return { contextTokens: options.contextTokens, fits: true };
  const grown = Math.ceil(needed / CONTEXT_STEP) * CONTEXT_STEP;
  const contextTokens = Math.min(window, Math.max(requested, grown));
  return { contextTokens, fits: needed <= contextTokens };
}

/** A request whose prompt does not fit the model's context, so it was not sent. */
export class PromptTooLongError extends Error {
  constructor(readonly window: number) {
    super(`The text is too long for the model's context of ${String(window)} tokens, so it was not sent.`);
    this.name = 'PromptTooLongError';
  }
}

/**
 * The window a request may use with this provider. The server is asked for
 * the model's context length only when the prompt is longer than the request
 * asks for; a provider without a limit (the placeholder) takes anything.
 */
async function windowFor(provider: ModelProvider, needed: number, options: GenerateOptions): Promise<number> {
  if (provider.contextLength === undefined) return Number.POSITIVE_INFINITY;
  if (needed <= requestedContext(options)) return requestedContext(options);
  return contextWindow(await provider.contextLength(options.signal), options);
}

/** Whether these messages fit the provider's context with the options' answer budget. */
export async function fitsContext(
  provider: ModelProvider,
  messages: readonly ChatMessage[],
  options: GenerateOptions,
): Promise<boolean> {
  const needed = neededTokens(messages, options);
  return needed <= (await windowFor(provider, needed, options));
}

export interface FittedPrompt {
  readonly messages: readonly ChatMessage[];
  /** How much of the text the prompt holds, in UTF-16 code units. */
  readonly kept: number;
}

/**
 * The prompt `build` makes of `text`, or of its longest beginning that fits
 * the provider's context with the options' answer budget.
 */
export async function fitTextToContext(
  provider: ModelProvider,
  text: string,
  build: (text: string) => readonly ChatMessage[],
  options: GenerateOptions,
): Promise<FittedPrompt> {
  const whole = build(text);
  const needed = neededTokens(whole, options);
  const window = await windowFor(provider, needed, options);
  if (needed <= window) return { messages: whole, kept: text.length };
  const frame = neededTokens(build(''), options);
  const kept = fittingPrefixLength(text, window - frame);
  return { messages: build(text.slice(0, kept)), kept };
}
