// The Ollama provider's road inside the desktop host: the host's model
// commands, which check the endpoint, apply time limits and word failures.

import { invoke, listen, type ChatOptions, type InstalledModel, type PullProgress } from '../page/host';
import type { ChatMessage, GenerateOptions } from './provider';

/** Options in the host's names; options the caller did not give stay out. */
export function hostChatOptions(options: GenerateOptions): ChatOptions {
  return {
    ...(options.temperature !== undefined && { temperature: options.temperature }),
    ...(options.maxTokens !== undefined && { max_tokens: options.maxTokens }),
    ...(options.contextTokens !== undefined && { context_tokens: options.contextTokens }),
    ...(options.jsonSchema !== undefined && { json_schema: options.jsonSchema }),
  };
}

export function listModelsViaHost(endpoint: string): Promise<InstalledModel[]> {
  return invoke('ollama_models', { endpoint });
}

/** Every progress event reaches the callback while the download runs; the subscription always ends with it. */
export async function pullViaHost(
  endpoint: string,
  model: string,
  onProgress: (progress: PullProgress) => void,
): Promise<void> {
  const unsubscribe = listen('ollama-pull-progress', (event) => {
    onProgress(event.payload);
  });
  try {
    await invoke('ollama_pull', { endpoint, model });
  } finally {
    unsubscribe();
  }
}

export function chatViaHost(
  endpoint: string,
  model: string,
  messages: readonly ChatMessage[],
  options: GenerateOptions,
): Promise<string> {
  const plainMessages = messages.map(({ role, content }) => ({ role, content }));
  return invoke('ollama_chat', { endpoint, model, messages: plainMessages, options: hostChatOptions(options) });
}
