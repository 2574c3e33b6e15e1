// A provider for tests: answers (or fails) as scripted and records every call.

import type { ChatMessage, GenerateOptions, ModelProvider, ProviderId } from '../provider';

export interface RecordedCall {
  readonly messages: readonly ChatMessage[];
  readonly options: GenerateOptions | undefined;
}

export class ScriptedProvider implements ModelProvider {
  readonly name = 'Scripted test provider';
  readonly calls: RecordedCall[] = [];

  /** `reply` returns the answer text, or throws (any value) to fail. */
  constructor(
    readonly id: ProviderId,
    private readonly reply: () => string,
  ) {}

  isAvailable(): Promise<boolean> {
    return Promise.resolve(true);
  }

  generate(messages: readonly ChatMessage[], options?: GenerateOptions): Promise<string> {
    this.calls.push({ messages, options });
    // Whatever `reply` throws becomes the rejection, as a failing request would.
    return Promise.resolve().then(() => this.reply());
  }
}
