import { afterEach, describe, expect, it, vi } from 'vitest';
import { setDesktopHostForTests, type DesktopHost, type PullProgress } from '../page/host';
import { httpChatBody, UNREACHABLE_MESSAGE } from './ollamaHttp';
import { OllamaProvider } from './ollamaProvider';
import { REFLECTION_SCHEMA } from './schemas';
import { MockProvider } from './mockProvider';
import { selectProvider } from './selectProvider';

type Handler = (args: Record<string, unknown>) => unknown;

/** A desktop host answering from a command table, recording calls and listeners. */
class FakeHost implements DesktopHost {
  readonly calls: { command: string; args: object }[] = [];
  readonly listeners = new Set<(event: { event: string; payload: unknown }) => void>();

  constructor(private readonly commands: Record<string, Handler>) {}

  invoke(command: string, args: object): Promise<unknown> {
    this.calls.push({ command, args });
    const handler = this.commands[command];
    if (!handler) return Promise.reject(new Error(`no command ${command}`));
    return Promise.resolve(handler(args as Record<string, unknown>));
  }

  listen(event: string, handler: (event: { event: string; payload: unknown }) => void): () => void {
    expect(event).toBe('ollama-pull-progress');
    this.listeners.add(handler);
    return () => this.listeners.delete(handler);
  }

  emit(payload: PullProgress): void {
    for (const listener of this.listeners) listener({ event: 'ollama-pull-progress', payload });
  }
}

const ENDPOINT = 'http://127.0.0.1:11434';
const MESSAGES = [
  { role: 'system', content: 'be gentle' },
  { role: 'user', content: 'my note' },
] as const;

afterEach(() => {
  setDesktopHostForTests(undefined);
  vi.unstubAllGlobals();
});

describe('OllamaProvider inside the desktop host', () => {
  it.each([
    ['no options', undefined, {}],
    ['only a temperature', { temperature: 0.2 }, { temperature: 0.2 }],
    [
      'every option',
      { temperature: 0.35, maxTokens: 1000, contextTokens: 8192, jsonSchema: REFLECTION_SCHEMA },
      { temperature: 0.35, max_tokens: 1000, context_tokens: 8192, json_schema: REFLECTION_SCHEMA },
    ],
    ['a zero context', { contextTokens: 0 }, { context_tokens: 0 }],
  ])('chats with %s mapped to the host names', async (_name, options, expected) => {
    const host = new FakeHost({ ollama_chat: () => 'the answer' });
    setDesktopHostForTests(host);
    const answer = await new OllamaProvider(ENDPOINT, 'ministral-3:8b').generate(MESSAGES, options);
    expect(answer).toBe('the answer');
    expect(host.calls).toEqual([
      {
        command: 'ollama_chat',
        args: { endpoint: ENDPOINT, model: 'ministral-3:8b', messages: MESSAGES, options: expected },
      },
    ]);
  });

  it('lists models and reports availability through ollama_models', async () => {
    const models = [{ name: 'ministral-3:8b', size: 6_000_000_000 }];
    const host = new FakeHost({ ollama_models: () => models });
    setDesktopHostForTests(host);
    const provider = new OllamaProvider(ENDPOINT, 'x');
    expect(await provider.listModels()).toEqual(models);
    expect(await provider.isAvailable()).toBe(true);
    expect(host.calls[0]).toEqual({ command: 'ollama_models', args: { endpoint: ENDPOINT } });
  });

  it('passes host failures on with their text and is then unavailable', async () => {
    const refusal = 'Ollama is not running on this computer. Start the Ollama app and try again.';
    setDesktopHostForTests(
      new FakeHost({
        ollama_models: () => Promise.reject(new Error(refusal)),
        ollama_chat: () => Promise.reject(new Error('Ollama did not answer in time.')),
      }),
    );
    const provider = new OllamaProvider(ENDPOINT, 'x');
    await expect(provider.listModels()).rejects.toThrow(refusal);
    await expect(provider.generate(MESSAGES)).rejects.toThrow('Ollama did not answer in time.');
    expect(await provider.isAvailable()).toBe(false);
  });

  it.each([
    ['succeeds', () => Promise.resolve(null)],
    ['fails', () => Promise.reject(new Error('Download failed: disk full'))],
  ])('forwards every progress event and unsubscribes when the pull %s', async (outcome, finish) => {
    const progress: PullProgress[] = [];
    const step = (status: string, completed: number | null): PullProgress => ({ model: 'm:1b', status, completed, total: 100 });
    const host: FakeHost = new FakeHost({
      ollama_pull: () => {
        host.emit(step('pulling manifest', null));
        host.emit(step('downloading', 40));
        return finish();
      },
    });
    setDesktopHostForTests(host);
    const pulled = new OllamaProvider(ENDPOINT, 'm:1b').pull((record) => progress.push(record));
    if (outcome === 'fails') await expect(pulled).rejects.toThrow('Download failed: disk full');
    else await expect(pulled).resolves.toBeUndefined();
    expect(progress).toEqual([step('pulling manifest', null), step('downloading', 40)]);
    expect(host.listeners.size).toBe(0);
    expect(host.calls).toEqual([{ command: 'ollama_pull', args: { endpoint: ENDPOINT, model: 'm:1b' } }]);
  });
});

describe('OllamaProvider in browser mode', () => {
  it('refuses to download and points to the terminal', async () => {
    await expect(new OllamaProvider(ENDPOINT, 'ministral-3:8b').pull(() => undefined)).rejects.toThrow(
      'Run "ollama pull ministral-3:8b" in a terminal to download the model.',
    );
  });

  it('checks the endpoint before any request', async () => {
    const provider = new OllamaProvider('http://192.168.1.5:11434', 'x');
    await expect(provider.listModels()).rejects.toThrow('Nivra prototype only allows local Ollama endpoints by default.');
    await expect(provider.generate(MESSAGES)).rejects.toThrow('Nivra prototype only allows local Ollama endpoints by default.');
    expect(await provider.isAvailable()).toBe(false);
  });

  it.each([
    [
      'defaults',
      {},
      { model: 'm', messages: MESSAGES, stream: false, options: { temperature: 0.4, num_predict: 900 } },
    ],
    [
      'every option',
      { temperature: 0.35, maxTokens: 1000, contextTokens: 8192, jsonSchema: REFLECTION_SCHEMA },
      {
        model: 'm',
        messages: MESSAGES,
        stream: false,
        format: REFLECTION_SCHEMA,
        options: { temperature: 0.35, num_predict: 1000, num_ctx: 8192 },
      },
    ],
    [
      'a zero context',
      { contextTokens: 0 },
      { model: 'm', messages: MESSAGES, stream: false, options: { temperature: 0.4, num_predict: 900 } },
    ],
  ])('builds the chat body with %s', (_name, options, expected) => {
    expect(httpChatBody('m', MESSAGES, options)).toEqual(expected);
  });
});

describe('OllamaProvider reading server answers in browser mode', () => {
  const answering = (body: string, status = 200) => {
    const fetchMock = vi.fn<(url: string, init?: RequestInit) => Promise<Response>>(() =>
      Promise.resolve(new Response(body, { status })),
    );
    vi.stubGlobal('fetch', fetchMock);
    return fetchMock;
  };
  const provider = new OllamaProvider('http://LOCALHOST:11434/ignored/path', 'm');

  it.each([
    ['models with odd fields', '{"models":[{"name":"a:1b","size":5},{"name":7,"size":-1},{"size":1.5}]}', [
      { name: 'a:1b', size: 5 },
      { name: '', size: 0 },
      { name: '', size: 0 },
    ]],
    ['no models member', '{}', []],
    ['models that are not a list', '{"models":null}', []],
  ])('lists %s', async (_name, body, expected) => {
    const fetchMock = answering(body);
    expect(await provider.listModels()).toEqual(expected);
    expect(fetchMock.mock.calls[0]?.[0]).toBe('http://localhost:11434/api/tags');
  });

  it.each([
    ['a list that is no JSON', () => provider.listModels(), 'oops', 200, /^Unexpected answer from Ollama: /],
    ['a failed list', () => provider.listModels(), '{"error":"boom"}', 500, /^Ollama error 500$/],
    ['a failed chat', () => provider.generate(MESSAGES), 'model not found', 404, /^Ollama request failed: 404 model not found$/],
  ])('fails on %s', async (_name, call, body, status, message) => {
    answering(body, status);
    await expect(call()).rejects.toThrow(message);
  });

  it.each([
    ['a refused connection', new TypeError('Failed to fetch'), UNREACHABLE_MESSAGE],
    ['a server that never answers', new DOMException('signal timed out', 'TimeoutError'), 'Ollama did not answer in time.'],
  ])('words %s for the user', async (_name, failure, message) => {
    vi.stubGlobal('fetch', vi.fn(() => Promise.reject(failure)));
    await expect(provider.listModels()).rejects.toThrow(message);
    await expect(provider.generate(MESSAGES)).rejects.toThrow(message);
  });

  it.each([
    ['a message', '{"message":{"role":"assistant","content":"hello"}}', 'hello'],
    ['no message', '{"done":true}', ''],
    ['content that is not text', '{"message":{"content":42}}', ''],
  ])('answers a chat with %s', async (_name, body, expected) => {
    const fetchMock = answering(body);
    expect(await provider.generate(MESSAGES, { jsonSchema: REFLECTION_SCHEMA })).toBe(expected);
    const [url, init] = fetchMock.mock.calls[0] ?? [];
    expect(url).toBe('http://localhost:11434/api/chat');
    expect(init?.method).toBe('POST');
    expect(new Headers(init?.headers).get('Content-Type')).toBe('application/json');
    expect(JSON.parse(init?.body as string)).toEqual(httpChatBody('m', MESSAGES, { jsonSchema: REFLECTION_SCHEMA }));
  });
});

describe('selectProvider', () => {
  const settings = { ollamaEndpoint: ENDPOINT, ollamaModel: 'ministral-3:14b', language: 'ru' } as const;

  it('gives the local model only for "ollama"', () => {
    const ollama = selectProvider({ ...settings, provider: 'ollama' });
    expect(ollama).toBeInstanceOf(OllamaProvider);
    expect(ollama).toMatchObject({ id: 'ollama', name: 'Local Ollama', endpoint: ENDPOINT, model: 'ministral-3:14b' });
    for (const provider of ['mock', 'Ollama', '']) {
      const mock = selectProvider({ ...settings, provider });
      expect(mock).toBeInstanceOf(MockProvider);
      expect(mock).toMatchObject({ id: 'mock', name: 'Mock reflection provider', language: 'ru' });
    }
  });
});
