import { afterEach, describe, expect, it, vi } from 'vitest';
import { MockProvider } from '../model/mockProvider';
import { OllamaProvider } from '../model/ollamaProvider';
import { REFLECTION_SCHEMA } from '../model/schemas';
import { selectProvider } from '../model/selectProvider';
import type { PullProgress } from '../model/transport';
import { bridgeTo, type DesktopHost } from './host';
import { hostTransport } from './hostTransport';
import { httpChatBody, httpTransport, UNREACHABLE_MESSAGE } from './httpTransport';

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

  emit(payload: PullProgress & { request_id?: unknown }): void {
    for (const listener of this.listeners) listener({ event: 'ollama-pull-progress', payload });
  }
}

const ENDPOINT = 'http://127.0.0.1:11434';
const REQUEST_ID: unknown = expect.stringMatching(/^[0-9a-f-]{36}$/);
const MESSAGES = [
  { role: 'system', content: 'be gentle' },
  { role: 'user', content: 'my note' },
] as const;

afterEach(() => {
  vi.unstubAllGlobals();
});

/** A provider going through the desktop host's commands. */
const viaHost = (host: DesktopHost, model: string) => new OllamaProvider(hostTransport(bridgeTo(host)), ENDPOINT, model);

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
    const answer = await viaHost(host, 'ministral-3:8b').generate(MESSAGES, options);
    expect(answer).toBe('the answer');
    expect(host.calls).toEqual([
      {
        command: 'ollama_chat',
        args: { endpoint: ENDPOINT, model: 'ministral-3:8b', messages: MESSAGES, options: expected, request_id: REQUEST_ID },
      },
    ]);
  });

  it('lists models and reports availability through ollama_models', async () => {
    const models = [{ name: 'ministral-3:8b', size: 6_000_000_000 }];
    const host = new FakeHost({ ollama_models: () => models });
    const provider = viaHost(host, 'x');
    expect(await provider.listModels()).toEqual(models);
    expect(await provider.isAvailable()).toBe(true);
    expect(host.calls[0]).toEqual({ command: 'ollama_models', args: { endpoint: ENDPOINT, request_id: REQUEST_ID } });
  });

  it('passes host failures on with their text and is then unavailable', async () => {
    const refusal = 'Ollama is not running on this computer. Start the Ollama app and try again.';
    const provider = viaHost(
      new FakeHost({
        ollama_models: () => Promise.reject(new Error(refusal)),
        ollama_chat: () => Promise.reject(new Error('Ollama did not answer in time.')),
      }),
      'x',
    );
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
      ollama_pull: ({ request_id }) => {
        host.emit({ ...step('pulling manifest', null), request_id });
        // Another download's progress is not this one's.
        host.emit({ ...step('other', 90), request_id: 'someone-else' });
        host.emit({ ...step('downloading', 40), digest: 'sha256:ab', request_id });
        return finish();
      },
    });
    const pulled = viaHost(host, 'm:1b').pull((record) => progress.push(record));
    if (outcome === 'fails') await expect(pulled).rejects.toThrow('Download failed: disk full');
    else await expect(pulled).resolves.toBeUndefined();
    expect(progress).toEqual([step('pulling manifest', null), { ...step('downloading', 40), digest: 'sha256:ab' }]);
    expect(host.listeners.size).toBe(0);
    expect(host.calls).toEqual([{ command: 'ollama_pull', args: { endpoint: ENDPOINT, model: 'm:1b', request_id: REQUEST_ID } }]);
  });
});

describe('OllamaProvider in browser mode', () => {
  it('refuses to download and points to the terminal', async () => {
    await expect(new OllamaProvider(httpTransport, ENDPOINT, 'ministral-3:8b').pull(() => undefined)).rejects.toThrow(
      'Run "ollama pull ministral-3:8b" in a terminal to download the model.',
    );
  });

  it('checks the endpoint before any request', async () => {
    const provider = new OllamaProvider(httpTransport, 'http://192.168.1.5:11434', 'x');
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
  const provider = new OllamaProvider(httpTransport, 'http://LOCALHOST:11434/ignored/path', 'm');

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

describe('what the server says about itself, in browser mode', () => {
  it('passes the answer on as it came, and refuses a failed or huge one', async () => {
    const fetchMock = vi.fn((url: string) => {
      if (url.endsWith('/api/version')) return Promise.resolve(new Response('{"version":"0.12.6"}'));
      if (url.endsWith('/api/show')) return Promise.resolve(new Response('{"error":"model not found"}', { status: 404 }));
      return Promise.resolve(new Response(`{"models":[],"pad":"${'x'.repeat(3 << 20)}"}`));
    });
    vi.stubGlobal('fetch', fetchMock);
    expect(await httpTransport.version(ENDPOINT)).toEqual({ version: '0.12.6' });
    await expect(httpTransport.show(ENDPOINT, 'absent')).rejects.toThrow('Ollama error 404');
    await expect(httpTransport.running(ENDPOINT)).rejects.toThrow('Ollama request failed: the answer is larger than 2 MiB.');
    const [, init] = fetchMock.mock.calls[1] as unknown as [string, RequestInit];
    expect(JSON.parse(init.body as string)).toEqual({ model: 'absent' });
  });
});

describe('selectProvider', () => {
  const settings = { ollamaEndpoint: ENDPOINT, ollamaModel: 'ministral-3:14b', language: 'ru' } as const;

  it('gives the local model only for "ollama"', () => {
    const ollama = selectProvider({ ...settings, provider: 'ollama' }, httpTransport);
    expect(ollama).toBeInstanceOf(OllamaProvider);
    expect(ollama).toMatchObject({ id: 'ollama', name: 'Local Ollama', endpoint: ENDPOINT, model: 'ministral-3:14b' });
    for (const provider of ['mock', 'Ollama', '']) {
      const mock = selectProvider({ ...settings, provider }, httpTransport);
      expect(mock).toBeInstanceOf(MockProvider);
      expect(mock).toMatchObject({ id: 'mock', name: 'Mock reflection provider', language: 'ru' });
    }
  });
});

describe('cancelling a request', () => {
  const ABORTED: unknown = expect.objectContaining({ name: 'AbortError' });

  it('tells the host to stop the request by its id, and reads the host\'s stopped answer as a stop', async () => {
    let stopIt: (answer: unknown) => void = () => undefined;
    const host = new FakeHost({
      ollama_chat: () => new Promise((resolve) => { stopIt = resolve; }),
      ollama_cancel: () => true,
      ollama_show: () => ({ stopped: true }),
    });
    const controller = new AbortController();
    const reply = viaHost(host, 'x').generate(MESSAGES, { signal: controller.signal });
    controller.abort();
    await expect(reply).rejects.toEqual(ABORTED);
    stopIt({ stopped: true });
    const [chat, cancel] = host.calls;
    expect(cancel).toEqual({ command: 'ollama_cancel', args: { request_id: (chat?.args as { request_id: string }).request_id } });

    // Stopped on the host's side before the page asked (another window closing, say).
    await expect(hostTransport(bridgeTo(host)).show(ENDPOINT, 'x')).rejects.toEqual(ABORTED);
    // A request that ended without a stop is never cancelled.
    const calls = host.calls.length;
    await hostTransport(bridgeTo(new FakeHost({ ollama_models: () => [] }))).listModels(ENDPOINT, new AbortController().signal);
    expect(host.calls).toHaveLength(calls);
  });

  it('stops waiting for the host at once, drops the late answer and ends a download subscription', async () => {
    let answer: (text: string) => void = () => undefined;
    const host = new FakeHost({
      ollama_chat: () => new Promise<string>((resolve) => { answer = resolve; }),
      ollama_pull: () => new Promise(() => undefined),
    });
    const provider = viaHost(host, 'x');
    const controller = new AbortController();
    const reply = provider.generate(MESSAGES, { signal: controller.signal });
    controller.abort();
    await expect(reply).rejects.toEqual(ABORTED);
    answer('too late');

    const download = new AbortController();
    const pulled = provider.pull(() => undefined, download.signal);
    expect(host.listeners.size).toBe(1);
    download.abort();
    await expect(pulled).rejects.toEqual(ABORTED);
    expect(host.listeners.size).toBe(0);
  });

  it('cancels the HTTP request in browser mode, and refuses an already aborted signal before sending', async () => {
    const fetchMock = vi.fn((_url: string, init?: RequestInit) =>
      new Promise<Response>((_resolve, reject) => {
        init?.signal?.addEventListener('abort', () => { reject(init.signal?.reason as Error); });
      }),
    );
    vi.stubGlobal('fetch', fetchMock);
    const provider = new OllamaProvider(httpTransport, ENDPOINT, 'm');
    const controller = new AbortController();
    const reply = provider.generate(MESSAGES, { signal: controller.signal });
    controller.abort();
    await expect(reply).rejects.toEqual(ABORTED);
    expect(fetchMock).toHaveBeenCalledTimes(1);

    await expect(provider.generate(MESSAGES, { signal: controller.signal })).rejects.toEqual(ABORTED);
    await expect(new MockProvider('en').generate(MESSAGES, { signal: controller.signal })).rejects.toEqual(
      ABORTED,
    );
    expect(fetchMock).toHaveBeenCalledTimes(1);
  });
});
