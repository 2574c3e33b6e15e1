// The encrypted data file through the real window: the storage commands as
// the page calls them, against the keyring of the test session.
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { NivraSession, dataFileIn } from './webdriver';

const keyItem = ['service', 'app.nivra', 'account', 'data-encryption-key'];
const document = JSON.stringify({ note: 'Привет — Grüße — 🌱', settings: { language: 'ru' } });

/** The key's password as the keyring holds it, or null when there is none. */
function storedKey(): string | null {
  const lookup = spawnSync('secret-tool', ['lookup', ...keyItem], { encoding: 'utf8' });
  return lookup.status === 0 ? lookup.stdout : null;
}

/** Removes the key, if there is one (secret-tool then exits with 1). */
function forgetKey(): void {
  const clear = spawnSync('secret-tool', ['clear', ...keyItem]);
  if (clear.error !== undefined || (clear.status !== 0 && clear.status !== 1)) {
    throw new Error(`secret-tool clear failed: ${String(clear.error ?? clear.stderr)}`);
  }
}

/** Through the document channel's shared memory, or as a page without the web-process extension. */
type Route = 'shared' | 'messages';

const sessions: NivraSession[] = [];
const dataHomes: string[] = [];

/** A window whose page has drawn and made its first save, on an emptied store. */
async function openEmpty(documentChannel: Route): Promise<NivraSession> {
  const session = await NivraSession.start({ documentChannel });
  sessions.push(session);
  await session.settleToEmptyStore();
  return session;
}

function keptDataHome(): string {
  const dataHome = mkdtempSync(join(tmpdir(), 'nivra-e2e-store-'));
  dataHomes.push(dataHome);
  return dataHome;
}

afterEach(async () => {
  for (const session of sessions.splice(0)) await session.close();
  for (const dataHome of dataHomes.splice(0)) rmSync(dataHome, { recursive: true, force: true });
});

describe.each<Route>(['shared', 'messages'])('the data file through the window (%s)', (documentChannel) => {
  it('answers null on a fresh installation and creates nothing but the lock, on disk or in the keyring', async () => {
    forgetKey();
    const session = await openEmpty(documentChannel);
    expect(await session.invoke('load_data', {})).toEqual({ ok: true, value: null });
    // The running Nivra's lock on its data directory is all there is.
    expect(readdirSync(join(session.dataHome, 'app.nivra'))).toEqual(['nivra.lock']);
    expect(storedKey()).toBeNull();
  });

  it('keeps a saved document encrypted across a restart', async () => {
    forgetKey();
    const dataHome = keptDataHome();
    const first = await NivraSession.start({ dataHome, documentChannel });
    sessions.push(first);
    await first.waitForFirstSave();
    const written = await first.invoke('load_data', {});
    expect(written.ok).toBe(true);
    const pageDocument = String(written.value);
    expect(await first.invoke('save_data', { json: document })).toEqual({ ok: true, value: null });
    expect(await first.invoke('load_data', {})).toEqual({ ok: true, value: document });
    // Back to the page's own document, which it reads unchanged on the next start.
    expect(await first.invoke('save_data', { json: pageDocument })).toEqual({ ok: true, value: null });
    await first.close();
    sessions.splice(0);

    const file = readFileSync(dataFileIn(dataHome));
    expect(file.subarray(0, 11).toString('ascii')).toBe('NIVRA-ENC-1');
    expect(file.length).toBe(23 + Buffer.byteLength(pageDocument) + 16);
    expect(file.includes(Buffer.from('settings'))).toBe(false);
    expect(storedKey()).toMatch(/^[0-9a-f]{64}$/);

    const second = await NivraSession.start({ dataHome, documentChannel });
    sessions.push(second);
    await second.waitFor('.app-shell');
    expect(await second.invoke('load_data', {})).toEqual({ ok: true, value: pageDocument });
  });

  it('hands back exactly the text it stored', async () => {
    const session = await openEmpty(documentChannel);
    const texts = [
      // A leading byte order mark is part of the text, not a hint to drop.
      `\uFEFF${document}`,
      '{"astral":"𝄞🌱","escaped":"\\u0000\\ud83c","bidi":"\u202Eabc","cjk":"日本語"}',
      JSON.stringify({ long: 'Ж'.repeat(300_000) }),
    ];
    for (const text of texts) {
      expect(await session.invoke('save_data', { json: text })).toEqual({ ok: true, value: null });
      expect(await session.invoke('load_data', {})).toEqual({ ok: true, value: text });
    }
  });

  it('rejects save_data without a text json and writes nothing', async () => {
    const session = await openEmpty(documentChannel);
    expect(await session.invoke('save_data', {})).toEqual({
      ok: false,
      error: 'Command save_data is missing its argument json.',
    });
    expect(await session.invoke('save_data', { json: 42 })).toEqual({
      ok: false,
      error: 'Command save_data needs its argument json as a string.',
    });
    expect(existsSync(session.dataFile)).toBe(false);
  });

  it('protects a data file whose key has gone until the data is cleared', async () => {
    const session = await openEmpty(documentChannel);
    expect((await session.invoke('save_data', { json: document })).ok).toBe(true);
    const before = readFileSync(session.dataFile);
    forgetKey();

    expect(await session.invoke('load_data', {})).toEqual({
      ok: false,
      error:
        'The encryption key for your Nivra data is missing from the system keychain. The data file was left untouched.',
    });
    expect(await session.invoke('save_data', { json: '{}' })).toEqual({
      ok: false,
      error: 'The encryption key is missing, so saving was stopped to protect the existing data file.',
    });
    expect(readFileSync(session.dataFile)).toEqual(before);
    expect(storedKey()).toBeNull();

    expect(await session.invoke('clear_data', {})).toEqual({ ok: true, value: null });
    expect(existsSync(session.dataFile)).toBe(false);
    expect(await session.invoke('save_data', { json: '{}' })).toEqual({ ok: true, value: null });
    expect(await session.invoke('load_data', {})).toEqual({ ok: true, value: '{}' });
  });
});
