// The Ollama provider's road inside the desktop host: the host's model
// commands, which check the endpoint, apply time limits and word failures.

import { abortable, abortError } from '../common/abort';
import type { GenerateOptions } from '../model/provider';
import type { ModelTransport } from '../model/transport';
import type { Bridge, ChatOptions, HostCommands, StoppedAnswer } from './host';

/** Options in the host's names; options the caller did not give stay out. */
export function hostChatOptions(options: GenerateOptions): ChatOptions {
  return {
    ...(options.temperature !== undefined && { temperature: options.temperature }),
    ...(options.maxTokens !== undefined && { max_tokens: options.maxTokens }),
    ...(options.contextTokens !== undefined && { context_tokens: options.contextTokens }),
    ...(options.jsonSchema !== undefined && { json_schema: options.jsonSchema }),
  };
}

function isStopped(answer: unknown): answer is StoppedAnswer {
  return typeof answer === 'object' && answer !== null && (answer as Partial<StoppedAnswer>).stopped === true;
}

type ModelCommand = 'ollama_models' | 'ollama_pull' | 'ollama_chat' | 'ollama_version' | 'ollama_show' | 'ollama_ps';
type Args<K extends ModelCommand> = Omit<HostCommands[K]['args'], 'request_id'>;
type Answer<K extends ModelCommand> = Exclude<HostCommands[K]['result'], StoppedAnswer>;

/**
 * Runs a model command under a fresh request id. Aborting `signal` rejects at
 * once with an AbortError and tells the host to stop the request; the host's
 * own "stopped" answer, should it arrive first, reads the same way.
 */
async function request<K extends ModelCommand>(
  bridge: Bridge,
  command: K,
  args: Args<K>,
  signal: AbortSignal | undefined,
  requestId: string = crypto.randomUUID(),
): Promise<Answer<K>> {
  if (signal?.aborted) throw abortError();
  const call = bridge.invoke(command, { ...args, request_id: requestId });
  const stop = () => {
    // A stop for a request that has just finished is harmless; nothing waits for its answer.
    bridge.invoke('ollama_cancel', { request_id: requestId }).catch(() => undefined);
  };
  signal?.addEventListener('abort', stop, { once: true });
  try {
    const answer = await abortable(call, signal);
    if (isStopped(answer)) throw abortError();
    return answer as Answer<K>;
  } finally {
    signal?.removeEventListener('abort', stop);
  }
}

/** The host's model commands; an aborted signal stops the host's request too. */
export function hostTransport(bridge: Bridge): ModelTransport {
  return {
    kind: 'host',
    listModels: (endpoint, signal) => request(bridge, 'ollama_models', { endpoint }, signal),
    async pull(endpoint, model, onProgress, signal) {
      // Only this download's events reach the callback; the subscription ends with it.
      const requestId = crypto.randomUUID();
      const unsubscribe = bridge.listen('ollama-pull-progress', ({ payload }) => {
        if (payload.request_id !== requestId) return;
        const { model: pulled, status, completed, total, digest } = payload;
        onProgress({ model: pulled, status, completed, total, ...(digest !== undefined && { digest }) });
      });
      try {
        await request(bridge, 'ollama_pull', { endpoint, model }, signal, requestId);
      } finally {
        unsubscribe();
      }
    },
    chat(endpoint, model, messages, options) {
      const plainMessages = messages.map(({ role, content }) => ({ role, content }));
      const args = { endpoint, model, messages: plainMessages, options: hostChatOptions(options) };
      return request(bridge, 'ollama_chat', args, options.signal);
    },
    version: (endpoint, signal) => request(bridge, 'ollama_version', { endpoint }, signal),
    show: (endpoint, model, signal) => request(bridge, 'ollama_show', { endpoint, model }, signal),
    running: (endpoint, signal) => request(bridge, 'ollama_ps', { endpoint }, signal),
  };
}
