// The document channel of the web-process extension, through the real window:
// the document's bytes travel in shared memory both ways, exactly; the
// channel's own refusals write nothing, and the next save works; its memory
// is gone once a command is answered.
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
// exposes.
const handRaw = `
  const [size, written, useToken, done] = arguments;
  const channel = window.__nivraHost.__channel;
  const token = useToken ? channel.token : 'not the token';
  channel.hand(token, 'save_data', size, (buffer) => {
    new Uint8Array(buffer).set(new TextEncoder().encode('{"raw":1}').subarray(0, buffer.byteLength));
    return written;
  }, (error, answer) => done(error === null ? { answer: JSON.parse(answer) } : { error }));`;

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

  it('refuses a wrong token, bad lengths and a spent buffer, writes nothing, and the next save works', async () => {
    const session = await open();
    expect(generationOf(await saveText(session, '{"kept":1}'))).toBe('number');
    const before = readFileSync(session.dataFile);
    const hand = async (size: number, written: number, useToken = true) =>
      ((await session.executeAsync(handRaw, size, written, useToken)) as Outcome).error;
    const refusals = [
      await hand(64, 9, false),
      await hand(64, 65),
      await hand(64, -1),
      await hand(64, 1e300),
      await hand(64, Number.NaN),
      await hand(64, 2.5),
      await hand(2 ** 40, 9),
      await hand(-5, 0),
    ];
    expect(refusals).toEqual([
      'The command bridge refused a message that did not come from Nivra\'s page.',
      'The save was refused: its length goes beyond its buffer of 64 bytes. Nothing was written.',
      'The save was refused: its length is not a whole number of bytes within its buffer. Nothing was written.',
      'The save was refused: its length goes beyond its buffer of 64 bytes. Nothing was written.',
      'The save was refused: its length is not a whole number of bytes within its buffer. Nothing was written.',
      'The save was refused: its length is not a whole number of bytes within its buffer. Nothing was written.',
      'The save was refused: its body is larger than 256 MB. Nothing was written.',
      'The save was refused: the buffer it asked for is not a whole number of bytes within the limit. Nothing was written.',
    ]);
    // A buffer kept past its hand-over is spent: it holds nothing any more,
    // and bytes written to it instead of the new one are refused.
    const spent = (await session.executeAsync(`
      const done = arguments[0];
      const channel = window.__nivraHost.__channel;
      const token = channel.token;
      let kept;
      channel.hand(token, 'save_data', 16, (buffer) => { kept = buffer; new Uint8Array(buffer).set([123, 125]); return 2; }, (first) => {
        const cleared = [...new Uint8Array(kept)].every((byte) => byte === 0);
        channel.hand(token, 'save_data', 16, () => { new Uint8Array(kept).set([123, 125]); return 2; }, (error) => done({ first, cleared, error }));
      });`)) as { first: string | null; cleared: boolean; error: string };
    expect(spent).toEqual({
      first: null,
      cleared: true,
      error: 'The save was refused: its buffer had already been handed to Nivra, so it no longer holds the page\'s bytes. Nothing was written.',
    });
    expect((await loadText(session)).answer).toBe('{}');
    // The first of those saved "{}" legitimately; every refusal after it wrote nothing.
    const afterRefusals = readFileSync(session.dataFile);
    expect(afterRefusals.equals(before)).toBe(false);
    expect(await hand(64, 9, false)).toBeDefined();
    expect(readFileSync(session.dataFile).equals(afterRefusals)).toBe(true);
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
      const decode = (bytes) => bytes === null ? null : new TextDecoder().decode(bytes);
      const finish = () => { if (results.length === 2) done(results); };
      window.__nivraHost.send('save_data', '{"twice":2}').then(() => {
        channel.take(channel.token, (error, bytes) => { results[0] = error ?? decode(bytes); finish(); });
        channel.take(channel.token, (error, bytes) => { results[1] = error ?? decode(bytes); finish(); });
      });`)) as (string | null)[];
    expect(answers).toEqual([
      'The document was asked for again before this answer arrived, so this answer was dropped.',
      '{"twice":2}',
    ]);
  });
});
