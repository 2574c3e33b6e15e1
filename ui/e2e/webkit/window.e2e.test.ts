// The real Nivra window under Xvfb, driven through WebKitWebDriver.
import { execFileSync } from 'node:child_process';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { CountingServer } from './loopback';
import { NivraSession } from './webdriver';

const productionPolicy =
  "default-src 'self'; base-uri 'self'; connect-src 'self'; font-src 'self'; frame-ancestors 'none'; " +
  "img-src 'self' data:; object-src 'none'; script-src 'self'; style-src 'self' 'unsafe-inline'";
const refused = "The command bridge refused a message that did not come from Nivra's page.";

let session: NivraSession;
let outside: CountingServer;

beforeAll(async () => { outside = await CountingServer.start(); });
afterAll(async () => { await outside.close(); });
// Every test starts after the shell's first save, from an empty store.
beforeEach(async () => {
  session = await NivraSession.start();
  await session.settleToEmptyStore();
  outside.requests = 0;
});
afterEach(async () => { await session.close(); });

describe('the window', () => {
  it('opens the embedded page in the window "main" at its configured size', async () => {
    expect(await session.url()).toBe('nivra://localhost/');
    expect(await session.title()).toBe('Nivra');
    expect(await session.windowRect()).toMatchObject({ width: 1240, height: 860 });

    const windowId = execFileSync('xdotool', ['search', '--onlyvisible', '--name', '^Nivra$'], { encoding: 'utf8' }).trim().split('\n')[0] ?? '';
    const hints = execFileSync('xprop', ['-id', windowId, 'WM_NORMAL_HINTS'], { encoding: 'utf8' });
    expect(hints).toContain('minimum size: 980 by 700');
  });

  it('answers every path that is not embedded with the entry document and its policy', async () => {
    await session.navigate('nivra://localhost/sessions/3?x=1');
    await session.waitFor('.app-shell');
    const probe = (await session.executeAsync(`
      const done = arguments[0];
      const describe = async (path) => {
        const response = await fetch(path);
        const body = await response.text();
        return { type: response.headers.get('content-type'), policy: response.headers.get('content-security-policy'), start: body.slice(0, 15) };
      };
      const script = document.querySelector('script[src]').getAttribute('src');
      Promise.all([describe('/assets/missing.js'), describe('/deep/route/'), describe(script)]).then(done, (e) => done(String(e)));
    `)) as { type: string; policy: string | null; start: string }[];
    const entry = { type: 'text/html; charset=utf-8', policy: productionPolicy, start: '<!doctype html>' };
    expect(probe[0]).toEqual(entry);
    expect(probe[1]).toEqual(entry);
    expect(probe[2]).toMatchObject({ type: 'text/javascript; charset=utf-8', policy: null });
  });
});

describe('the command bridge', () => {
  it('rejects calls it cannot check and keeps the body from running', async () => {
    const cases: [string, unknown, string][] = [
      ['save_data', {}, 'Command save_data is missing its argument json.'],
      ['save_data', { json: 42 }, 'Command save_data needs its argument json as a string.'],
      ['ollama_pull', { endpoint: 'http://127.0.0.1:11434' }, 'Command ollama_pull is missing its argument model.'],
      ['format_disk', {}, 'There is no command named format_disk.'],
    ];
    for (const [command, args, error] of cases) {
      expect(await session.invoke(command, args)).toEqual({ ok: false, error });
    }
    expect(await session.invoke('load_data', {})).toEqual({ ok: true, value: null });
    expect(await session.invoke('save_data', { json: '{"n":1}' })).toEqual({ ok: true, value: null });
    expect(await session.invoke('load_data', {})).toEqual({ ok: true, value: '{"n":1}' });
  });

  it('carries a large document whole and refuses text with a broken character', async () => {
    const result = (await session.executeAsync(`
      const done = arguments[0];
      const host = window.__nivraHost;
      const answer = (promise) => promise.then(() => 'saved', (e) => e.message);
      const large = JSON.stringify({ notes: Array.from({ length: 40000 }, (_, i) => 'Заметка ' + i + ' — Grüße 🌱 "quoted"') });
      (async () => {
        const saved = await answer(host.invoke('save_data', { json: large }));
        const broken = await answer(host.invoke('save_data', { json: '{"note":"half an emoji \\ud83c"}' }));
        const loaded = await host.invoke('load_data', {});
        return { saved, broken, same: loaded === large, size: large.length };
      })().then(done, (e) => done(String(e)));
    `)) as { saved: string; broken: string; same: boolean; size: number };
    expect(result).toMatchObject({ saved: 'saved', same: true });
    expect(result.size).toBeGreaterThan(1_000_000);
    expect(result.broken).toBe(
      'The argument json holds a broken character (an unpaired UTF-16 surrogate), so the command did not run.');
  });

  it('refuses messages that do not carry the launch token', async () => {
    const answers = await session.executeAsync(`
      const done = arguments[0];
      const channel = window.webkit.messageHandlers.nivra;
      const cyclic = { command: 'save_data' };
      cyclic.self = cyclic;
      const tries = [undefined, 'text', {}, { command: 'save_data', args: { json: 'x' } },
        { token: 'guess', command: 'save_data', args: { json: 'x' } }, cyclic, { token: 10n }];
      Promise.all(tries.map((m) => channel.postMessage(m).then(() => 'answered', (e) => e.message))).then(done);
    `);
    expect(answers).toEqual(Array(7).fill(refused));
    expect(await session.invoke('load_data', {})).toEqual({ ok: true, value: null });
  });

  it('delivers events emitted from a worker in order until the listener unsubscribes', async () => {
    const result = (await session.executeAsync(`
      const done = arguments[0];
      const seen = [];
      const stop = window.__nivraHost.listen('ollama-pull-progress', (e) => seen.push(e.payload.completed));
      const host = window.__nivraHost;
      const settle = () => new Promise((r) => setTimeout(r, 200));
      (async () => {
        const count = await host.invoke('__test_emit', { count: 2000 });
        while (seen.length < count) await new Promise((r) => setTimeout(r, 10));
        await settle();
        const received = seen.length;
        stop();
        await host.invoke('__test_emit', { count: 5 });
        await settle();
        done({ count, seen, received, afterStop: seen.length });
      })().catch((e) => done(String(e)));
    `)) as { count: number; seen: number[]; received: number; afterStop: number };
    expect(result.count).toBe(2000);
    expect(result.seen).toEqual(Array.from({ length: 2000 }, (_, i) => i));
    expect(result.afterStop).toBe(result.received);
  });
});

describe('the page policy and origin checks', () => {
  it('blocks a fetch from the page to a loopback port', async () => {
    const outcome = await session.executeAsync(
      `const [url, done] = arguments; fetch(url).then(() => done('reached'), () => done('blocked'));`,
      `${outside.origin}/api/tags`,
    );
    expect(outcome).toBe('blocked');
    expect(outside.requests).toBe(0);
  });

  it('keeps the window on the app page and other origins away from the commands', async () => {
    await session.execute(`location.href = arguments[0];`, `${outside.origin}/`);
    await session.execute(`window.open(arguments[0]);`, `${outside.origin}/popup`);
    await session.execute(`
      const frame = document.createElement('iframe');
      frame.src = arguments[0];
      document.body.append(frame);
    `, `${outside.origin}/frame`);
    await new Promise((r) => setTimeout(r, 500));
    expect(await session.url()).toBe('nivra://localhost/');
    expect(outside.requests).toBe(0);

    // A frame with an opaque origin of its own: it gets no bridge object and
    // its messages are refused.
    await session.execute(`
      const frame = document.createElement('iframe');
      frame.id = 'foreign';
      frame.sandbox = 'allow-scripts';
      frame.src = '/foreign';
      document.body.append(frame);
    `);
    await new Promise((r) => setTimeout(r, 500));
    await session.switchToFrame(await session.find('#foreign'));
    const inFrame = (await session.executeAsync(`
      const done = arguments[0];
      const host = typeof window.__nivraHost;
      window.webkit.messageHandlers.nivra.postMessage({ token: 'guess', command: 'save_data', args: { json: 'stolen' } })
        .then(() => done({ host, answer: 'answered' }), (e) => done({ host, answer: e.message }));
    `)) as { host: string; answer: string };
    await session.switchToFrame(null);
    expect(inFrame.host).toBe('undefined');
    expect(inFrame.answer).toBe(refused);
    expect(await session.invoke('load_data', {})).toEqual({ ok: true, value: null });
  });
});
