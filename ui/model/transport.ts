// How a provider reaches the local model server: through the desktop host's
// model commands or straight over HTTP. The page's platform picks one; the
// providers only see this interface.

import type { ChatMessage, GenerateOptions } from './provider';

export interface InstalledModel {
  readonly name: string;
  readonly size: number;
}

export interface PullProgress {
  readonly model: string;
  readonly status: string;
  readonly completed: number | null;
  readonly total: number | null;
}

export interface ModelTransport {
  readonly kind: 'host' | 'http';
  listModels(endpoint: string): Promise<InstalledModel[]>;
  /**
   * Downloads a model, reporting every progress record until it ends. The
   * signal stops waiting for it; whether the server also stops is the
   * transport's business.
   */
  pull(endpoint: string, model: string, onProgress: (progress: PullProgress) => void, signal?: AbortSignal): Promise<void>;
  /** The answer text. An aborted signal rejects at once and the answer is dropped. */
  chat(endpoint: string, model: string, messages: readonly ChatMessage[], options: GenerateOptions): Promise<string>;
}
