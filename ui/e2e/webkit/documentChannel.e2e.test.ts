// The document channel of the web-process extension, through the real window:
// the document's bytes travel in sealed memory files both ways, exactly; the
// refusals write nothing, and the next save works; the memory is gone once a
// command is answered.
import { readdirSync, readFileSync, readlinkSync } from 'node:fs';
import { afterEach, describe, expect, it } from 'vitest';
import { openDataFile } from './dataFileText';
import { storedKey } from './keyring';
import { NivraSession } from './webdriver';

const sessions: NivraSession[] = [];
afterEach(async () => {
  for (const session of sessions.splice(0)) await session.close();
});

async function open(): Promise<NivraSession> {
  const session = await NivraSession.start();
  sessions.push(session);
  await session.settleToEmptyStore();
  return session;
}

interface Outcome { error?: string; answer?: unknown; thrown?: string }

// Saves through the page's own route (the channel, in this window).
const saveInPage = `
  const [body, done] = arguments;
  window.__nivraHost.send('save_data', body).then((answer) => done({ answer }), (error) => done({ thrown: String(error.message ?? error) }));`;

const loadInPage = `
  const done = arguments[0];
  window.__nivraHost.invoke('load_data', {}).then((answer) => done({ answer }), (error) => done({ thrown: String(error.message ?? error) }));`;

// The raw operations and the token, which a window started for automation
// exposes: hand(token, command, text, done).
const handRaw = `
  const [token, command, text, done] = arguments;
  const channel = window.__nivraHost.__channel;
  channel.hand(token ?? channel.token, command, text, (error, answer) => done(error === null ? { answer: JSON.parse(answer) } : { error }));`;

async function saveText(session: NivraSession, text: string): Promise<Outcome> {
  return (await session.executeAsync(saveInPage, text)) as Outcome;
}

/** What kind of generation a save answered with, or its failure. */
function generationOf(outcome: Outcome): string {
  if (outcome.thrown !== undefined) return outcome.thrown;
  const { generation } = outcome.answer as { generation?: unknown };
  return generation === null ? 'null' : typeof generation;
}

async function loadText(session: NivraSession): Promise<Outcome> {
  return (await session.executeAsync(loadInPage)) as Outcome;
}

/** Every mapping or open file of a memory file of the channel, in any process. */
function channelMemoryInUse(): string[] {
  const found: string[] = [];
  for (const pid of readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      if (readFileSync(`/proc/${pid}/maps`, 'utf8').includes('memfd:nivra-document')) found.push(`${pid} maps`);
      for (const fd of readdirSync(`/proc/${pid}/fd`)) {
        if (readlinkSync(`/proc/${pid}/fd/${fd}`).includes('memfd:nivra-document')) found.push(`${pid} fd ${fd}`);
      }
    } catch {
      // A process that ended meanwhile, or another user's.
    }
  }
  return found;
}

describe('the document channel', () => {
  it('carries documents both ways byte for byte, and lets go of their memory', async () => {
    const session = await open();
    const cases: [string, string][] = [
      ['a byte order mark', '\uFEFF{"note":"BOM"}'],
      ['astral characters', '{"note":"🌱 𝄞 👩‍👩‍👧"}'],
      ['lone surrogates as escapes', '{"note":"\\ud800 and \\udfff"}'],
      ['300,000 Cyrillic letters', JSON.stringify({ note: 'Ж'.repeat(150_000) + 'я'.repeat(150_000) })],
      ['an empty document', ''],
    ];
    for (const [name, text] of cases) {
      const saved = await saveText(session, text);
      // A JSON object becomes the base of the next changed-members save; other text does not.
      expect(generationOf(saved), name).toBe(text.startsWith('{') ? 'number' : 'null');
      const loaded = await loadText(session);
      expect(loaded.answer === text, name).toBe(true);
      // On disk, decrypted outside Nivra: the text's own UTF-8, byte for byte.
      expect(openDataFile(session.dataFile, storedKey() ?? '') === text, name).toBe(true);
      expect(channelMemoryInUse(), name).toEqual([]);
    }
    // The script-message command by the same name takes the channel too.
    const invoked = (await session.executeAsync(`
      const done = arguments[0];
      window.__nivraHost.invoke('save_data', { json: '{"via":"invoke"}' }).then((answer) => done({ answer }), (e) => done({ thrown: String(e.message) }));`)) as Outcome;
    expect(invoked).toEqual({ answer: null });
    expect((await loadText(session)).answer).toBe('{"via":"invoke"}');
  });

  it('offers the channel only to the bridge script of the app\'s own top frame', async () => {
    const session = await open();
    expect(await session.execute('return typeof window.__nivraDocumentChannel;')).toBe('undefined');
    await session.enterForeignFrame();
    expect(await session.execute('return [typeof window.__nivraDocumentChannel, typeof window.__nivraHost];')).toEqual(['undefined', 'undefined']);
    await session.switchToFrame(null);
  });

  it('refuses a wrong token, a foreign command and a body that is not text, writes nothing, and the next save works', async () => {
    const session = await open();
    expect(generationOf(await saveText(session, '{"kept":1}'))).toBe('number');
    const before = readFileSync(session.dataFile);
    const hand = async (token: string | null, command: unknown, text: unknown) =>
      ((await session.executeAsync(handRaw, token, command, text)) as Outcome).error;
    const taken = (await session.executeAsync(`
      const done = arguments[0];
      window.__nivraHost.__channel.take('not the token', (error, text) => done({ error, text }));`)) as { error: string; text: unknown };
    expect([
      taken.error,
      await hand('not the token', 'save_data', '{"b":2}'),
      await hand('', 'save_data', '{"b":2}'),
      await hand(null, 'save_everything', '{"b":2}'),
      await hand(null, 'save_data'.repeat(10), '{"b":2}'),
      await hand(null, 7, '{"b":2}'),
      await hand(null, 'save_data', 42),
      await hand(null, 'save_changes', '{"generation":1e99,"order":[],"members":{}}'),
    ]).toEqual([
      'The command bridge refused a message that did not come from Nivra\'s page.',
      'The command bridge refused a message that did not come from Nivra\'s page.',
      'The command bridge refused a message that did not come from Nivra\'s page.',
      undefined,
      'There is no command of that name for a message body.',
      'There is no command of that name for a message body.',
      'A save body must be text.',
      undefined,
    ]);
    expect(taken.text).toBeNull();
    // Refused by the host's save bodies, in their own words.
    const foreign = (await session.executeAsync(handRaw, null, 'save_everything', '{"b":2}')) as Outcome;
    expect(foreign.answer).toEqual({ error: 'There is no command of that name for a message body.', whole: false });
    expect(readFileSync(session.dataFile).equals(before)).toBe(true);
    expect(generationOf(await saveText(session, '{"next":"works"}'))).toBe('number');
    expect((await loadText(session)).answer).toBe('{"next":"works"}');
    expect(channelMemoryInUse()).toEqual([]);
  });

  it('drops a load answer that arrives after the page asked again', async () => {
    const session = await open();
    await saveText(session, '{"twice":1}');
    const answers = (await session.executeAsync(`
      const done = arguments[0];
      const channel = window.__nivraHost.__channel;
      const token = channel.token;
      const results = [];
      const finish = () => { if (results.length === 2) done(results); };
      window.__nivraHost.send('save_data', '{"twice":2}').then(() => {
        channel.take(channel.token, (error, text) => { results[0] = error ?? text; finish(); });
        channel.take(channel.token, (error, text) => { results[1] = error ?? text; finish(); });
      });`)) as (string | null)[];
    expect(answers).toEqual([
      'The document was asked for again before this answer arrived, so this answer was dropped.',
      '{"twice":2}',
    ]);
  });
});
