// A transport for tests whose chats `chat` answers; it lists and downloads
// nothing and knows nothing about the server.

import type { ModelTransport } from '../transport';

export function chatTransport(chat: ModelTransport['chat']): ModelTransport {
  const unknown = () => Promise.reject(new Error('No model server in this test.'));
  return {
    kind: 'http',
    listModels: () => Promise.resolve([]),
    pull: () => Promise.resolve(),
    chat,
    version: unknown,
    show: unknown,
    running: unknown,
  };
}
