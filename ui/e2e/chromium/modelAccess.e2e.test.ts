// The Ollama provider in browser mode, in headless Chromium against the fake
// Ollama server: real fetch, real CORS preflights, the page's real policy.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import type { GenerateOptions } from '../../model/provider';
import { REFLECTION_SCHEMA } from '../../model/schemas';
import type { FakeOllama } from '../fake-ollama';
import { openModelProbe, type ProbeSession } from './modelProbe/session';

type Call = 'listModels' | 'generate' | 'pull';

interface Outcome {
  readonly ok: boolean;
  readonly value?: unknown;
  readonly error?: string;
}

const MESSAGES = [
  { role: 'system', content: 'Be gentle.' },
  { role: 'user', content: 'User writing:\nI want the sea.\n\nReturn: JSON' },
] as const;

const UNREACHABLE =
  'Ollama is not reachable. Start the Ollama app; in the browser prototype also allow this page via OLLAMA_ORIGINS.';

let probe: ProbeSession;
let server: FakeOllama;
let page: Page;

/** Runs one provider operation in the page and reports its value or error text. */
function inPage(call: Call, endpoint: string, options?: GenerateOptions): Promise<Outcome> {
  return page.evaluate(
    async ({ call, endpoint, messages, options }) => {
      const probe = window.modelProbe;
      if (!probe) return { ok: false, error: 'probe not loaded' };
      const provider = new probe.OllamaProvider(probe.httpTransport, endpoint, 'ministral-3:8b');
      try {
        if (call === 'listModels') return { ok: true, value: await provider.listModels() };
        if (call === 'generate') return { ok: true, value: await provider.generate(messages, options) };
        await provider.pull(() => undefined);
        return { ok: true };
      } catch (error) {
        return { ok: false, error: error instanceof Error ? error.message : String(error) };
      }
    },
    { call, endpoint, messages: MESSAGES, options },
  );
}

async function lastApiRequest() {
  const requests = await server.requests();
  return requests.at(-1);
}

beforeAll(async () => {
  probe = await openModelProbe();
  ({ page, server } = probe);
});

afterAll(async () => {
  await probe.close();
});

beforeEach(async () => {
  await server.use({ name: 'normal' });
});

describe('Ollama provider in Chromium (browser mode)', () => {
  it('lists the installed models with their names and sizes', async () => {
    expect(await inPage('listModels', server.endpoint)).toEqual({
      ok: true,
      value: [
        { name: 'llama3.2:3b', size: 2019393189 },
        { name: 'qwen2.5:7b', size: 4683087332 },
      ],
    });
    expect(await lastApiRequest()).toMatchObject({ method: 'GET', path: '/api/tags' });
  });

  it('chats without a schema, sending the default options', async () => {
    const outcome = await inPage('generate', server.endpoint);
    expect(outcome).toEqual({ ok: true, value: `Echo: ${MESSAGES[1].content}` });
    const request = await lastApiRequest();
    expect(request).toMatchObject({ method: 'POST', path: '/api/chat' });
    expect(request?.headers['content-type']).toBe('application/json');
    expect(JSON.parse(request?.body ?? '')).toEqual({
      model: 'ministral-3:8b',
      messages: MESSAGES,
      stream: false,
      options: { temperature: 0.4, num_predict: 900 },
    });
  });

  it('chats with the reflection schema and the reflection options, to the origin of the endpoint', async () => {
    const port = new URL(server.endpoint).port;
    const options = { temperature: 0.35, maxTokens: 1000, contextTokens: 8192, jsonSchema: REFLECTION_SCHEMA };
    const outcome = await inPage('generate', `http://LOCALHOST:${port}/some/path?q=1`, options);
    expect(outcome.ok).toBe(true);
    const request = await lastApiRequest();
    expect(request?.path).toBe('/api/chat');
    expect(JSON.parse(request?.body ?? '')).toEqual({
      model: 'ministral-3:8b',
      messages: MESSAGES,
      stream: false,
      format: REFLECTION_SCHEMA,
      options: { temperature: 0.35, num_predict: 1000, num_ctx: 8192 },
    });
  });

  it.each([
    ['server-error-text', 'listModels', 'Ollama error 500'],
    ['server-error-text', 'generate', 'Ollama request failed: 500 Internal Server Error'],
    ['not-found', 'generate', `Ollama request failed: 404 {"error":"model 'ministral-3:8b' not found"}`],
    ['not-json', 'listModels', /^Unexpected answer from Ollama: /],
    ['empty-reply', 'listModels', UNREACHABLE],
  ] as const)('words the %s answer to %s for the user', async (scenario, call, message) => {
    await server.use({ name: scenario });
    const outcome = await inPage(call, server.endpoint);
    expect(outcome.ok).toBe(false);
    expect(outcome.error).toMatch(message);
  });

  it('refuses a download and endpoints that are not local, without any request', async () => {
    const before = (await server.requests()).length;
    expect(await inPage('pull', server.endpoint)).toEqual({
      ok: false,
      error: 'Run "ollama pull ministral-3:8b" in a terminal to download the model.',
    });
    expect(await inPage('listModels', 'http://192.168.1.5:11434')).toEqual({
      ok: false,
      error: 'Nivra prototype only allows local Ollama endpoints by default.',
    });
    expect(await inPage('generate', 'ftp://127.0.0.1:11434')).toEqual({
      ok: false,
      error: 'Ollama endpoint must use http or https.',
    });
    expect((await server.requests()).length).toBe(before);
  });

  // Last: it stops the server.
  it('reports the server as not reachable once it is stopped', async () => {
    await server.close();
    expect(await inPage('listModels', server.endpoint)).toEqual({ ok: false, error: UNREACHABLE });
    expect(await inPage('generate', server.endpoint)).toEqual({ ok: false, error: UNREACHABLE });
  });
});
