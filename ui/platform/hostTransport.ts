// The Ollama provider's road inside the desktop host: the host's model
// commands, which check the endpoint, apply time limits and word failures.

import { abortable } from '../common/abort';
import type { GenerateOptions } from '../model/provider';
import type { ModelTransport } from '../model/transport';
import type { Bridge, ChatOptions } from './host';

/** Options in the host's names; options the caller did not give stay out. */
export function hostChatOptions(options: GenerateOptions): ChatOptions {
  return {
    ...(options.temperature !== undefined && { temperature: options.temperature }),
    ...(options.maxTokens !== undefined && { max_tokens: options.maxTokens }),
    ...(options.contextTokens !== undefined && { context_tokens: options.contextTokens }),
    ...(options.jsonSchema !== undefined && { json_schema: options.jsonSchema }),
  };
}

/**
 * The host's model commands. An aborted signal stops the waiting at once; the
 * host keeps working on its request and its answer is dropped.
 */
export function hostTransport(bridge: Bridge): ModelTransport {
  return {
    kind: 'host',
    listModels: (endpoint) => bridge.invoke('ollama_models', { endpoint }),
    async pull(endpoint, model, onProgress, signal) {
      // Every progress event reaches the callback while the download runs;
      // the subscription always ends with it.
      const unsubscribe = bridge.listen('ollama-pull-progress', (event) => {
        onProgress(event.payload);
      });
      try {
        await abortable(bridge.invoke('ollama_pull', { endpoint, model }), signal);
      } finally {
        unsubscribe();
      }
    },
    chat(endpoint, model, messages, options) {
      const plainMessages = messages.map(({ role, content }) => ({ role, content }));
      const answer = bridge.invoke('ollama_chat', {
        endpoint,
        model,
        messages: plainMessages,
        options: hostChatOptions(options),
      });
      return abortable(answer, options.signal);
    },
  };
}
