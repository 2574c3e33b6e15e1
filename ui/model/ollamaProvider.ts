// The local Ollama provider. Inside the desktop host it goes through the
// host's model commands (the page's security policy forbids talking to the
// server itself); in browser mode it calls the server over HTTP. The platform
// hands it the transport of the page's mode.

import type { ChatMessage, GenerateOptions, ModelProvider } from './provider';
import type { InstalledModel, ModelTransport, PullProgress } from './transport';

export class OllamaProvider implements ModelProvider {
  readonly id = 'ollama';
  readonly name = 'Local Ollama';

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

  listModels(): Promise<InstalledModel[]> {
    return this.transport.listModels(this.endpoint);
  }

  /** Downloads this provider's model; only the desktop host can do that. */
  pull(onProgress: (progress: PullProgress) => void, signal?: AbortSignal): Promise<void> {
    return this.transport.pull(this.endpoint, this.model, onProgress, signal);
  }

  generate(messages: readonly ChatMessage[], options: GenerateOptions = {}): Promise<string> {
    return this.transport.chat(this.endpoint, this.model, messages, options);
  }
}
