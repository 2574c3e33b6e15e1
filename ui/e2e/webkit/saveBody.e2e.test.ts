// Save bodies posted to the app's own scheme, through the real window: whole
// saves, changed members spliced by the host, and the refusals that leave the
// data file as it was.
import { readFileSync, statSync } from 'node:fs';
import { afterEach, describe, expect, it } from 'vitest';
import { withSavesFailing } from './failingSaves';
import { NivraSession } from './webdriver';

interface SaveAnswer { generation?: number | null; error?: string; whole?: boolean }

const sendInPage = `
  const [command, body, done] = arguments;
  window.__nivraHost.send(command, body).then(done, (error) => done({ thrown: String(error.message ?? error) }));`;

// A fetch of the save path as anything on the page could make it, with the
// given headers (or none).
const fetchInPage = `
  const [headers, body, done] = arguments;
  fetch('/__nivra/save', { method: 'POST', headers, body }).then((r) => r.json()).then(done, (e) => done({ thrown: String(e) }));`;

const sessions: NivraSession[] = [];
afterEach(async () => {
  for (const session of sessions.splice(0)) await session.close();
});

type Route = 'shared' | 'messages';

async function open(documentChannel: Route): Promise<NivraSession> {
  const session = await NivraSession.start({ documentChannel });
  sessions.push(session);
  await session.settleToEmptyStore();
  return session;
}

const send = async (session: NivraSession, command: string, body: string) =>
  (await session.executeAsync(sendInPage, command, body)) as SaveAnswer & { thrown?: string };

const changes = (generation: number, order: string[], members: Record<string, string>) =>
  `{"generation":${String(generation)},"order":${JSON.stringify(order)},"members":{${Object.entries(members)
    .map(([name, text]) => `${JSON.stringify(name)}:${text}`)
    .join(',')}}}`;

async function stored(session: NivraSession): Promise<unknown> {
  return (await session.invoke('load_data', {})).value;
}

// Through the document channel's shared memory, and posted to the scheme as
// a page without the web-process extension does.
describe.each<Route>(['shared', 'messages'])('save bodies through the window (%s)', (route) => {
  it('stores a whole document, then splices changed members into it', async () => {
    const session = await open(route);
    const first = await send(session, 'save_data', '{"a":"Привет","b":[1,2],"c":{"x":"🌱"}}');
    expect(first.generation).toEqual(expect.any(Number));
    const generation = first.generation ?? 0;
    expect(await stored(session)).toBe('{"a":"Привет","b":[1,2],"c":{"x":"🌱"}}');

    const second = await send(session, 'save_changes', changes(generation, ['c', 'a', 'd'], { a: '"Grüße"', d: 'null' }));
    expect(second).toEqual({ generation: generation + 1 });
    expect(await stored(session)).toBe('{"c":{"x":"🌱"},"a":"Grüße","d":null}');
    expect(statSync(session.dataFile).mode & 0o777).toBe(0o600);
  });

  it('refuses bodies without the token or with broken members, writing nothing', async () => {
    const session = await open(route);
    const { generation } = await send(session, 'save_data', '{"a":1}');
    const before = readFileSync(session.dataFile);
    const refusals = [
      await session.executeAsync(fetchInPage, {}, '{"b":2}'),
      await session.executeAsync(fetchInPage, { 'X-Nivra-Token': 'guess', 'X-Nivra-Command': 'save_data' }, '{"b":2}'),
      await send(session, 'save_changes', changes(generation ?? 0, ['a', 'a'], {})),
      await send(session, 'save_changes', changes((generation ?? 0) + 5, ['a'], {})),
      await send(session, 'save_changes', changes(generation ?? 0, ['a'], { a: '"\uD800"' })),
      await send(session, 'save_changes', '{"generation":'),
    ] as (SaveAnswer & { thrown?: string })[];
    expect(refusals.map((answer) => answer.error ?? answer.thrown)).toEqual([
      'The command bridge refused a message that did not come from Nivra\'s page.',
      'The command bridge refused a message that did not come from Nivra\'s page.',
      'The save was refused: its order names the member "a" twice. Nothing was written.',
      `The save was refused: it builds on saved version ${String((generation ?? 0) + 5)}, which has not been saved yet. Nothing was written.`,
      'The argument members holds a broken character (an unpaired UTF-16 surrogate), so the command did not run.',
      expect.stringMatching(/^The save was refused: its body is not a valid JSON object \(expected a value at byte 14\)/),
    ]);
    expect(readFileSync(session.dataFile).equals(before)).toBe(true);
    expect(await send(session, 'save_changes', changes(generation ?? 0, ['a'], { a: '2' }))).toEqual({ generation: (generation ?? 0) + 1 });
  });

  it.runIf(route === 'messages')('refuses a save posted from a frame of another origin, even with the real token', async () => {
    const session = await open(route);
    await send(session, 'save_data', '{"a":1}');
    const before = readFileSync(session.dataFile);
    // The worst case: the token has leaked. The page's own fetch is caught
    // once to read the headers it sends, and never reaches the host.
    const headers = (await session.executeAsync(`
      const done = arguments[0];
      const original = window.fetch;
      window.fetch = (url, init) => { window.fetch = original; done(init.headers); return new Promise(() => {}); };
      void window.__nivraHost.send('save_data', '{"caught":1}');
    `)) as Record<string, string>;
    expect(headers['X-Nivra-Token']).toMatch(/\S/);
    await session.enterForeignFrame();
    const outcomes = (await session.executeAsync(`
      const [headers, done] = arguments;
      const post = (init) => fetch('nivra://localhost/__nivra/save', { method: 'POST', ...init })
        .then((r) => r.text().then((t) => 'answered ' + r.status + ' ' + t), (e) => 'failed ' + String(e));
      Promise.all([post({ headers, body: '{"stolen":1}' }), post({ body: '{"stolen":2}' })]).then(done);
    `, headers)) as string[];
    await session.switchToFrame(null);
    for (const outcome of outcomes) expect(outcome).not.toMatch(/"generation"/);
    expect(readFileSync(session.dataFile).equals(before)).toBe(true);
    expect(await stored(session)).toBe('{"a":1}');
  });

  it('after a failed save asks for the whole document, and a whole save then works', async () => {
    const session = await open(route);
    const { generation } = await send(session, 'save_data', '{"a":1}');
    await withSavesFailing(session, async () => {
      const failed = await send(session, 'save_changes', changes(generation ?? 0, ['a'], { a: '2' }));
      expect(failed.error).toMatch(/^Could not write .*nivra-data\.bin\.tmp: /);
    });
    expect(await stored(session)).toBe('{"a":1}');
    const stale = await send(session, 'save_changes', changes(generation ?? 0, ['a'], { a: '3' }));
    expect(stale.whole).toBe(true);
    expect(await stored(session)).toBe('{"a":1}');
    expect((await send(session, 'save_data', '{"a":3}')).generation).toEqual(expect.any(Number));
    expect(await stored(session)).toBe('{"a":3}');
  });
});
