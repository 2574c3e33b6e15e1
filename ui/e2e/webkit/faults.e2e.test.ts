// Faults under a running window: the keyring goes away or locks, the disk
// fills up, the data folder turns read-only. The user writes notes as usual;
// a save that cannot happen shows the banner and leaves the file exactly as
// it was, and the next start opens the last document that was saved whole.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { textsFor } from '../../i18n/languages';
import { openDataFile } from './dataFileText';
import { DesktopPages } from './desktopPages';
import { environmentOf, lockKeyring, restartUnlockedKeyring, secretServicePid, stopKeyringDaemon, storedKey } from './keyring';
import { canMount, fillUp, freeUp, makeReadOnly, mountSmallDisk, unmount } from './mounts';
import { NivraSession, dataFileIn, nivraBinary } from './webdriver';

const t = textsFor('en');
const banner = (message: string) => t.app.saveError({ message });

let dataHome = '';
let session: NivraSession | undefined;
const cleanups: (() => void | Promise<void>)[] = [];

afterEach(async () => {
  await session?.close();
  session = undefined;
  for (const cleanup of cleanups.splice(0).reverse()) await cleanup();
  rmSync(dataHome, { recursive: true, force: true });
});

function newDataHome(): string {
  dataHome = mkdtempSync(join(tmpdir(), 'nivra-e2e-faults-'));
  return dataHome;
}

const dataFolder = () => join(dataHome, 'app.nivra');
const dataFile = () => dataFileIn(dataHome);

async function start(): Promise<DesktopPages> {
  session = await NivraSession.start({ dataHome });
  await session.waitFor('.app-shell, .start-screen[role="alert"]', 30_000);
  return new DesktopPages(session);
}

async function quit(): Promise<void> {
  await session?.close();
  session = undefined;
}

/** The page's document, as its keeper holds it. */
async function pageDocument(pages: DesktopPages): Promise<string> {
  return (await pages.session.execute('return JSON.stringify(window.__nivraKeeper.state.data);')) as string;
}

/** Writes a note in the first session and reflects on it offline, as a user does. */
async function writeNote(pages: DesktopPages, text: string): Promise<void> {
  await pages.goTo('sessions');
  await pages.session.waitFor('.session-detail textarea');
  await pages.type('.session-detail textarea', text);
  await pages.clickButton('.session-detail', t.sessions.reflectMock);
  await pages.until(async () => (await pages.texts('.note-card .note-content')).includes(text), `the note "${text}"`);
}

/** Waits until the stored document holds everything the page has; returns its text. */
async function savedWhole(pages: DesktopPages): Promise<string> {
  let stored = '';
  await pages.until(async () => {
    const loaded = await pages.session.invoke('load_data', {});
    stored = String(loaded.value);
    return loaded.ok && stored === (await pageDocument(pages));
  }, 'the page document to be saved');
  return stored;
}

async function bannerText(pages: DesktopPages): Promise<string> {
  await pages.session.waitFor('.save-error');
  return pages.text('.save-error');
}

async function noBanner(pages: DesktopPages): Promise<void> {
  await pages.until(async () => (await pages.count('.save-error')) === 0, 'the banner to go');
}

/** Starts again and checks the page opens exactly `expected`, which is also what the file holds. */
async function restartsOn(expected: string): Promise<void> {
  expect(openDataFile(dataFile(), keyOrFail())).toBe(expected);
  const pages = await start();
  expect(await pageDocument(pages)).toBe(expected);
  expect((await pages.session.invoke('load_data', {})).value).toBe(expected);
}

function keyOrFail(): string {
  const key = storedKey();
  if (key === null) throw new Error('no key in the keyring');
  return key;
}

function listing(): string[] {
  return readdirSync(dataFolder()).sort();
}

// Each test starts the window up to three times and types several notes: slow on a busy machine.
describe('faults in a running window', { timeout: 240_000 }, () => {
  it('keyring daemon stopped: the banner, the file untouched, and saving again once it is back', async () => {
    newDataHome();
    cleanups.push(restartUnlockedKeyring);
    const pages = await start();
    await writeNote(pages, 'before the keyring went');
    await savedWhole(pages);
    const before = readFileSync(dataFile());

    await stopKeyringDaemon();
    await writeNote(pages, 'while the keyring was gone');
    const shown = await bannerText(pages);
    expect(shown.startsWith(banner('Could not read the encryption key from the keychain: '))).toBe(true);
    expect(readFileSync(dataFile())).toEqual(before);
    // The bus starts a daemon again on demand: in the throwaway home, locked.
    const daemon = secretServicePid();
    expect(daemon).not.toBeNull();
    expect(environmentOf(daemon ?? 0, 'HOME')).toBe(process.env.HOME);
    console.info(`keyring daemon stopped: "${shown}"; on disk: ${listing().join(', ')}`);

    await restartUnlockedKeyring();
    await writeNote(pages, 'after the keyring came back');
    await noBanner(pages);
    const last = await savedWhole(pages);
    expect(last).toContain('while the keyring was gone');
    await quit();
    await restartsOn(last);
  });

  it('keyring locked: the banner, the file untouched, the error screen at the next start, and the last save once unlocked', async () => {
    newDataHome();
    cleanups.push(restartUnlockedKeyring);
    const pages = await start();
    await writeNote(pages, 'before the keyring locked');
    const last = await savedWhole(pages);
    const before = readFileSync(dataFile());

    lockKeyring();
    await writeNote(pages, 'while the keyring was locked');
    const message = 'Could not read the encryption key from the keychain: the keyring is locked';
    expect(await bannerText(pages)).toBe(banner(message));
    expect(readFileSync(dataFile())).toEqual(before);

    await quit();
    const locked = await start();
    expect(await locked.text('.start-screen h1')).toBe(t.app.loadErrorTitle);
    expect(await locked.text('.start-message')).toBe(message);
    // Locked is not lost: no recovery code is offered, and nothing moves.
    await locked.session.waitFor('[data-recovery="none"]');
    expect(await locked.count('.start-recovery')).toBe(0);
    await locked.session.settleSaves(); // nothing may be written
    expect(readFileSync(dataFile())).toEqual(before);
    await quit();

    await restartUnlockedKeyring();
    await restartsOn(last);
  });

  it.skipIf(!canMount)('disk full: the banner, the file untouched, and saving again once there is room', async () => {
    newDataHome();
    mountSmallDisk(dataFolder(), 256 * 1024);
    cleanups.push(() => unmount(dataFolder()));
    const pages = await start();
    await writeNote(pages, 'before the disk filled up');
    await savedWhole(pages);
    const before = readFileSync(dataFile());

    const filler = fillUp(dataFolder());
    await writeNote(pages, 'while the disk was full');
    const shown = await bannerText(pages);
    expect(shown).toBe(banner(`Could not write ${dataFile()}.tmp: No space left on device`));
    expect(readFileSync(dataFile())).toEqual(before);
    console.info(`disk full: "${shown}"; on disk: ${listing().join(', ')}`);

    freeUp(filler);
    await writeNote(pages, 'after the disk had room');
    await noBanner(pages);
    const last = await savedWhole(pages);
    expect(last).toContain('while the disk was full');
    expect(listing()).toEqual(['nivra-data.bin', 'nivra.lock']);
    await quit();
    await restartsOn(last);
  });

  it.skipIf(!canMount)('data folder read-only: the banner, the file untouched, a refused start, and the last save once writable', async () => {
    newDataHome();
    const pages = await start();
    await writeNote(pages, 'before the folder turned read-only');
    const last = await savedWhole(pages);
    const before = readFileSync(dataFile());

    makeReadOnly(dataFolder());
    let mounted = true;
    cleanups.push(async () => { if (mounted) await unmount(dataFolder()); });
    await writeNote(pages, 'while the folder was read-only');
    expect(await bannerText(pages)).toBe(banner(`Could not write ${dataFile()}.tmp: Read-only file system`));
    expect(readFileSync(dataFile())).toEqual(before);
    await quit();

    // Started as the harness starts it (one process, no session-wide handover); the data folder check is the same.
    const refused = spawnSync(nivraBinary, ['--automation'], {
      env: { ...process.env, NIVRA_ALLOW_AUTOMATION: '1', XDG_DATA_HOME: dataHome }, encoding: 'utf8', timeout: 30_000,
    });
    expect(refused.status).toBe(101);
    expect(refused.stderr.trim()).toBe(`Nivra cannot use its data folder ${dataFolder()} (Read-only file system), so it would not be able to save; it has not started.`);
    expect(readFileSync(dataFile())).toEqual(before);

    await unmount(dataFolder());
    mounted = false;
    await restartsOn(last);
  });
});
