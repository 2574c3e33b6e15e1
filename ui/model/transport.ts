// How a provider reaches the local model server: through the desktop host's
// model commands or straight over HTTP. The page's platform picks one; the
// providers only see this interface.
//
// Every call takes an optional AbortSignal. Aborting it stops the request
// itself, not only the waiting: the host ends the transfer (`ollama_cancel`),
// the browser cancels the fetch, and the server sees the client go. The call
// rejects at once with an AbortError.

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
  /** The layer whose bytes `completed` and `total` count, when the server names it. */
  readonly digest?: string;
}

export interface ModelTransport {
  readonly kind: 'host' | 'http';
  listModels(endpoint: string, signal?: AbortSignal): Promise<InstalledModel[]>;
  /** Downloads a model, reporting every progress record of this download until it ends. */
  pull(endpoint: string, model: string, onProgress: (progress: PullProgress) => void, signal?: AbortSignal): Promise<void>;
  /** The answer text; `options.signal` stops the request. */
  chat(endpoint: string, model: string, messages: readonly ChatMessage[], options: GenerateOptions): Promise<string>;
  /**
   * What the server says about itself, as it answered (any JSON value, read
   * by ./modelHealth): GET /api/version, POST /api/show, GET /api/ps.
   */
  version(endpoint: string, signal?: AbortSignal): Promise<unknown>;
  show(endpoint: string, model: string, signal?: AbortSignal): Promise<unknown>;
  running(endpoint: string, signal?: AbortSignal): Promise<unknown>;
}
