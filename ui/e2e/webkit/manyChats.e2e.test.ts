// Twenty model chats at once through the real window, with autosaves while
// the server holds every answer back: each chat reaches the server at once and
// gets its own answer, and the saves complete meanwhile.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { FakeOllama } from '../fake-ollama';
import { NivraSession } from './webdriver';
import { eventually } from '../eventually';

const chatCount = 20;

// Records when each save body the page posts is answered.
const watchSavesInPage = `
  const done = arguments[0];
  const watch = { waiters: [], durations: [] };
  const original = window.fetch;
  window.fetch = (url, init) => {
    const started = performance.now();
    const answer = original(url, init);
    if (init?.headers?.['X-Nivra-Command']) {
      answer.then(() => {
        watch.durations.push(performance.now() - started);
        for (const wake of watch.waiters.splice(0)) wake();
      }, () => {});
    }
    return answer;
  };
  window.__saveWatch = watch;
  done(null);`;

// Changes the document as a screen does and lets the autosave timer write it,
// one change after the other; reports how long each save took and how many
// chats were still unanswered when it was stored.
const autosaveInPage = `
  const [label, count, done] = arguments;
  const keeper = window.__nivraKeeper;
  const watch = window.__saveWatch;
  const saves = [];
  const next = (i) => {
    if (i === count) {
      done({ saves, durations: watch.durations.splice(0), saveError: keeper.state.saveError ?? null });
      return;
    }
    const stored = new Promise((wake) => watch.waiters.push(wake));
    const at = new Date().toISOString();
    keeper.setData((d) => ({ ...d, sessionEntries: [{ id: 'entry_' + crypto.randomUUID(), sessionId: d.sessions[0].id,
      content: label + ' ' + i, createdAt: at, updatedAt: at }, ...d.sessionEntries] }));
    stored.then(() => { saves.push({ pendingChats: window.__chats?.pending ?? 0 }); next(i + 1); });
  };
  next(0);`;

// Starts the chats as the model provider does, through the host's bridge.
const startChatsInPage = `
  const [endpoint, count, done] = arguments;
  const chats = { pending: count, answers: new Array(count).fill(null) };
  window.__chats = chats;
  for (let i = 0; i < count; i += 1) {
    window.__nivraHost.invoke('ollama_chat', { endpoint, model: 'llama3.2:3b',
      messages: [{ role: 'user', content: 'chat ' + i }], options: null })
      .then((value) => { chats.answers[i] = value; }, (error) => { chats.answers[i] = 'failed: ' + error.message; })
      .finally(() => { chats.pending -= 1; });
  }
  done(null);`;

const chatAnswersInPage = `
  const done = arguments[0];
  const wait = () => window.__chats.pending === 0 ? done(window.__chats.answers) : setTimeout(wait, 50);
  wait();`;

interface Autosaves { saves: { pendingChats: number }[]; durations: number[]; saveError: string | null }

let ollama: FakeOllama;
let session: NivraSession;

beforeAll(async () => {
  ollama = await FakeOllama.start();
  // The page's saves are watched at its fetch, so they go as posts: the
  // route of a page without the document channel.
  session = await NivraSession.start({ documentChannel: 'messages' });
  await session.waitForFirstSave();
  await session.setScriptTimeout(120_000);
  await session.executeAsync(watchSavesInPage);
});
afterAll(async () => {
  await ollama.release();
  await session.close();
  await ollama.close();
});

async function chatsAtServer(): Promise<number> {
  return (await ollama.requests()).filter((request) => request.path === '/api/chat').length;
}

const mean = (values: number[]) => values.reduce((sum, value) => sum + value, 0) / Math.max(values.length, 1);

describe('many model chats at once', () => {
  it('sends twenty chats to the server together, stores autosaves meanwhile and answers every chat', async () => {
    const quiet = (await session.executeAsync(autosaveInPage, 'quiet', 3)) as Autosaves;
    expect(quiet.saveError).toBeNull();

    await ollama.use({ name: 'held' });
    await ollama.forgetRequests();
    await session.executeAsync(startChatsInPage, ollama.endpoint, chatCount);
    await eventually(async () => (await chatsAtServer()) >= chatCount, 'every chat to reach the server', { timeoutMs: 30_000, everyMs: 100 })
      .catch(() => undefined); // the count below says how many came
    // All of them wait at the server together: none queues behind another.
    expect(await chatsAtServer()).toBe(chatCount);

    const busy = (await session.executeAsync(autosaveInPage, 'busy', 3)) as Autosaves;
    expect(busy.saveError).toBeNull();
    expect(busy.saves).toEqual(Array.from({ length: 3 }, () => ({ pendingChats: chatCount })));
    const stored = String((await session.invoke('load_data', {})).value);
    for (const note of ['busy 0', 'busy 1', 'busy 2']) expect(stored).toContain(note);

    expect(await ollama.release()).toBe(chatCount);
    const answers = await session.executeAsync(chatAnswersInPage);
    expect(answers).toEqual(Array.from({ length: chatCount }, (_, i) => `Echo: chat ${String(i)}`));
    console.info(`save answered after ${mean(quiet.durations).toFixed(1)} ms on average without chats, `
      + `${mean(busy.durations).toFixed(1)} ms with ${String(chatCount)} chats waiting`);
  }, 120_000);
});
