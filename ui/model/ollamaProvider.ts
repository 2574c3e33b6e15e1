// The local Ollama provider. Inside the desktop host it goes through the
// host's model commands (the page's security policy forbids talking to the
// server itself); in browser mode it calls the server over HTTP. The platform
// hands it the transport of the page's mode.

import { contextWindow, neededTokens, planContext, PromptTooLongError } from './contextGuard';
import { readContextLength } from './modelHealth';
import type { ChatMessage, GenerateOptions, ModelProvider } from './provider';
import type { InstalledModel, ModelTransport, PullProgress } from './transport';

export class OllamaProvider implements ModelProvider {
  readonly id = 'ollama';
  readonly name = 'Local Ollama';
  // Asked once per provider, that is once per reflection, summary or analysis.
  private statedLength: Promise<number | undefined> | undefined;

  constructor(
    private readonly transport: ModelTransport,
    readonly endpoint: string,
    readonly model: string,
  ) {}

  async isAvailable(): Promise<boolean> {
    try {
      await this.listModels();
      return true;
    } catch {
      return false;
    }
  }

  listModels(signal?: AbortSignal): Promise<InstalledModel[]> {
    return this.transport.listModels(this.endpoint, signal);
  }

  /** Downloads this provider's model; only the desktop host can do that. */
  pull(onProgress: (progress: PullProgress) => void, signal?: AbortSignal): Promise<void> {
    return this.transport.pull(this.endpoint, this.model, onProgress, signal);
  }

  /** The model's context length as the server states it; undefined when it cannot say. */
  readonly contextLength = (signal?: AbortSignal): Promise<number | undefined> => {
    this.statedLength ??= this.transport.show(this.endpoint, this.model, signal).then(readContextLength, (failure: unknown) => {
      if (signal?.aborted !== true) return undefined;
      // A stop belongs to its caller and must not stay with the provider.
      this.statedLength = undefined;
      throw failure;
    });
    return this.statedLength;
  };

  /**
   * Asks with a context large enough for the prompt and the answer budget.
   * The model's length is asked for only when the prompt outgrows the
   * request's own context; a prompt that fits nowhere is not sent, so the
   * server never cuts it off.
   */
  async generate(messages: readonly ChatMessage[], options: GenerateOptions = {}): Promise<string> {
    const needed = neededTokens(messages, options);
    let plan = planContext(needed, options, Number.POSITIVE_INFINITY);
    if (plan.contextTokens !== options.contextTokens) {
      const window = contextWindow(await this.contextLength(options.signal), options);
      plan = planContext(needed, options, window);
      if (!plan.fits) throw new PromptTooLongError(window);
    }
    const { contextTokens } = plan;
    return this.transport.chat(this.endpoint, this.model, messages, {
      ...options,
      ...(contextTokens !== undefined && { contextTokens }),
    });
  }
}
