// The model commands through the real window, against our stand-in for the
// Ollama server.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { FakeOllama } from '../fake-ollama';
import { NivraSession } from './webdriver';

const delayMs = 2500;

let session: NivraSession;
let ollama: FakeOllama;

beforeAll(async () => { ollama = await FakeOllama.start(); });
afterAll(async () => { await ollama.close(); });
beforeEach(async () => {
  session = await NivraSession.start();
  await session.waitFor('.app-shell');
});
afterEach(async () => { await session.close(); });

interface Finished { name: string; ok: boolean; value: unknown }

describe('the model commands in the window', () => {
  it('runs two chats together and answers a save meanwhile without waiting for them', async () => {
    await ollama.use({ name: 'slow', delayMs });
    const before = (await ollama.requests()).length;
    const finished = (await session.executeAsync(`
      const [endpoint, done] = arguments;
      const host = window.__nivraHost;
      const order = [];
      const track = (name, call) => call.then(
        (value) => order.push({ name, ok: true, value }),
        (error) => order.push({ name, ok: false, value: error.message }));
      const ask = (text) => host.invoke('ollama_chat', {
        endpoint, model: 'llama3.2:3b', messages: [{ role: 'user', content: text }], options: null });
      const chats = [track('chat one', ask('one')), track('chat two', ask('two'))];
      const save = new Promise((r) => setTimeout(r, 200))
        .then(() => track('save', host.invoke('save_data', { json: '{"saved":true}' })));
      Promise.all([...chats, save]).then(() => done(order));
    `, ollama.endpoint)) as Finished[];

    expect(finished[0]).toEqual({ name: 'save', ok: true, value: null });
    expect(finished.slice(1)).toEqual(expect.arrayContaining([
      { name: 'chat one', ok: true, value: 'Echo: one' },
      { name: 'chat two', ok: true, value: 'Echo: two' },
    ]));
    // Both requests reached the server before the first could have been answered.
    const chats = (await ollama.requests()).slice(before);
    expect(chats).toHaveLength(2);
    const [first, second] = chats.map((request) => request.at).sort((a, b) => a - b);
    expect((second ?? 0) - (first ?? 0)).toBeLessThan(delayMs);
  });

  it('delivers every download progress line as an event before the command answers', async () => {
    await ollama.use({ name: 'pull-lines', lines: 3000 });
    const result = (await session.executeAsync(`
      const [endpoint, done] = arguments;
      const seen = [];
      const stop = window.__nivraHost.listen('ollama-pull-progress', (event) => seen.push(event.payload));
      window.__nivraHost.invoke('ollama_pull', { endpoint, model: 'llama3.2:3b' }).then(
        (value) => { stop(); done({ value, count: seen.length, first: seen[0], inOrder: seen.every((p, i) => p.completed === i + 1) }); },
        (error) => { stop(); done({ error: error.message }); });
    `, ollama.endpoint));
    expect(result).toEqual({
      value: null,
      count: 3000,
      first: { model: 'llama3.2:3b', status: 'pulling llama3.2:3b', completed: 1, total: 3000, digest: expect.stringMatching(/^sha256:[0-9a-f]+$/) as string },
      inOrder: true,
    });
  });

  it('passes the gateway texts to the page', async () => {
    await ollama.use({ name: 'not-found' });
    const answers = await session.executeAsync(`
      const [endpoint, done] = arguments;
      const host = window.__nivraHost;
      const text = (call) => call.then((v) => JSON.stringify(v), (e) => e.message);
      Promise.all([
        text(host.invoke('ollama_chat', { endpoint, model: 'llama3.2', messages: [{ role: 'user', content: 'hi' }] })),
        text(host.invoke('ollama_models', { endpoint: 'http://192.168.1.5:11434' })),
        text(host.invoke('ollama_pull', { endpoint: 'localhost:11434', model: 'x' })),
      ]).then(done);
    `, ollama.endpoint);
    expect(answers).toEqual([
      'The model "llama3.2" is not installed in Ollama. Download it in Nivra → Privacy. (model \'llama3.2\' not found)',
      'Nivra only talks to an Ollama server on this computer.',
      'The Ollama endpoint must use http on this computer.',
    ]);
  });
});
