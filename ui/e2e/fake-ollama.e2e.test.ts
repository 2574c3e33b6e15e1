// Our stand-in for the Ollama server answers browsers the way Ollama does,
// so the page's browser mode can be tested against it.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { FakeOllama } from './fake-ollama';

let ollama: FakeOllama;

beforeAll(async () => { ollama = await FakeOllama.start(); });
afterAll(async () => { await ollama.close(); });

function preflight(origin: string): Promise<Response> {
  return fetch(`${ollama.endpoint}/api/chat`, {
    method: 'OPTIONS',
    headers: { origin, 'access-control-request-method': 'POST', 'access-control-request-headers': 'content-type' },
  });
}

describe('the fake Ollama server', () => {
  it.each(['http://localhost:5173', 'http://127.0.0.1:4173', 'https://localhost', 'http://[::1]:8080'])(
    'lets the loopback origin %s post JSON',
    async (origin) => {
      const answer = await preflight(origin);
      expect(answer.status).toBe(204);
      expect(answer.headers.get('access-control-allow-origin')).toBe(origin);
      expect(answer.headers.get('access-control-allow-methods')).toContain('POST');
      expect(answer.headers.get('access-control-allow-headers')).toContain('Content-Type');

      const tags = await fetch(`${ollama.endpoint}/api/tags`, { headers: { origin } });
      expect(tags.headers.get('access-control-allow-origin')).toBe(origin);
      expect(((await tags.json()) as { models: unknown[] }).models).toHaveLength(2);
    },
  );

  it.each(['http://example.com', 'http://192.168.1.5:5173', 'null'])('refuses the origin %s', async (origin) => {
    expect((await preflight(origin)).status).toBe(403);
    expect((await fetch(`${ollama.endpoint}/api/tags`, { headers: { origin } })).status).toBe(403);
  });

  it('streams a download as NDJSON and switches scenarios on request', async () => {
    const pull = await fetch(`${ollama.endpoint}/api/pull`, { method: 'POST', body: '{"model":"llama3.2:3b"}' });
    expect(pull.headers.get('content-type')).toBe('application/x-ndjson');
    const lines = (await pull.text()).trim().split('\n').map((line) => JSON.parse(line) as { status: string });
    expect(lines.at(-1)).toEqual({ status: 'success' });

    await ollama.use({ name: 'not-found' });
    const chat = await fetch(`${ollama.endpoint}/api/chat`, { method: 'POST', body: '{"model":"x","messages":[]}' });
    expect(chat.status).toBe(404);
    expect(await chat.json()).toEqual({ error: "model 'x' not found" });
    await ollama.use({ name: 'normal' });
  });

  it('answers chats from a script in turn, then as the scenario says, and forgets requests on request', async () => {
    await ollama.forgetRequests();
    await ollama.scriptChats([
      { content: '{"summary": "json"}' },
      { content: 'Sure: {"a": 1} there.', delayMs: 300 },
      { status: 503, body: 'busy' },
    ]);
    const chat = (text: string) =>
      fetch(`${ollama.endpoint}/api/chat`, { method: 'POST', body: JSON.stringify({ model: 'm', messages: [{ role: 'user', content: text }] }) });
    const content = async (response: Response) => ((await response.json()) as { message: { content: string } }).message.content;
    expect(await content(await chat('one'))).toBe('{"summary": "json"}');
    const started = Date.now();
    expect(await content(await chat('two'))).toBe('Sure: {"a": 1} there.');
    expect(Date.now() - started).toBeGreaterThanOrEqual(250);
    const failed = await chat('three');
    expect([failed.status, await failed.text()]).toEqual([503, 'busy']);
    expect(await content(await chat('four'))).toBe('Echo: four');
    const bodies = (await ollama.requests()).map((request) => JSON.parse(request.body) as { messages: { content: string }[] });
    expect(bodies.map((body) => body.messages[0]?.content)).toEqual(['one', 'two', 'three', 'four']);
    await ollama.forgetRequests();
    expect(await ollama.requests()).toEqual([]);
  });
});
