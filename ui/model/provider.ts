// The one interface through which reflections, reports and summaries are
// asked for. A new provider is made for every request; none holds state.

import type { JsonSchema } from './schemas';

export interface ChatMessage {
  readonly role: 'system' | 'user';
  readonly content: string;
}

export interface GenerateOptions {
  readonly temperature?: number;
  readonly maxTokens?: number;
  readonly contextTokens?: number;
  /** Asks the server to constrain its answer to this schema. */
  readonly jsonSchema?: JsonSchema;
  /** Stops waiting: `generate` rejects with an AbortError and the answer is dropped. */
  readonly signal?: AbortSignal;
}

export type ProviderId = 'mock' | 'ollama';

export interface ModelProvider {
  readonly id: ProviderId;
  readonly name: string;
  isAvailable(): Promise<boolean>;
  /**
   * The answer text; fails with an Error whose message is meant for the user,
   * or with an AbortError as soon as `options.signal` aborts.
   */
  generate(messages: readonly ChatMessage[], options?: GenerateOptions): Promise<string>;
  /**
   * The model's context length in tokens as its server states it, undefined
   * when it does not say; absent for a provider without a context limit.
   */
  readonly contextLength?: (signal?: AbortSignal) => Promise<number | undefined>;
}

export { failureMessage } from '../common/failure';
