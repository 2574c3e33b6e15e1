// The local Ollama provider. Inside the desktop host it goes through the
// host's model commands (the page's security policy forbids talking to the
// server itself); in browser mode it calls the server over HTTP.

import { hasDesktopHost, type InstalledModel, type PullProgress } from '../page/host';
import { chatViaHost, listModelsViaHost, pullViaHost } from './ollamaHost';
import { browserPullMessage, chatOverHttp, listModelsOverHttp } from './ollamaHttp';
import type { ChatMessage, GenerateOptions, ModelProvider } from './provider';

export class OllamaProvider implements ModelProvider {
  readonly id = 'ollama';
  readonly name = 'Local Ollama';

  constructor(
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
    return hasDesktopHost() ? listModelsViaHost(this.endpoint) : listModelsOverHttp(this.endpoint);
  }

  /** Downloads this provider's model; only the desktop host can do that. */
  pull(onProgress: (progress: PullProgress) => void): Promise<void> {
    if (!hasDesktopHost()) return Promise.reject(new Error(browserPullMessage(this.model)));
    return pullViaHost(this.endpoint, this.model, onProgress);
  }

  generate(messages: readonly ChatMessage[], options: GenerateOptions = {}): Promise<string> {
    return hasDesktopHost()
      ? chatViaHost(this.endpoint, this.model, messages, options)
      : chatOverHttp(this.endpoint, this.model, messages, options);
  }
}
