// The data key lost from the keyring, in the real window under the test
// session's gnome-keyring: the recovery code written out in Settings opens
// the file again and puts the key back, a wrong code changes nothing, and
// "Start over" keeps the unreadable file beside a fresh start.
import { spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { defaultAppData } from '../../document/defaults';
import type { AppData } from '../../document/types';
import { textsFor } from '../../i18n/languages';
import { keyToHex, readRecoveryCode, recoveryCodeOf } from '../../platform/recoveryCode';
import { eventually } from '../eventually';
import { DesktopPages } from './desktopPages';
import { storedKey } from './keyring';
import { NivraSession, dataFileIn } from './webdriver';

const keyItem = ['service', 'app.nivra', 'account', 'data-encryption-key'];
const keyMissing =
  'The encryption key for your Nivra data is missing from the system keychain. The data file was left untouched.';
const cannotDecrypt =
  'Could not decrypt your Nivra data: the key does not match or the file is damaged. The file was left untouched.';

function forgetKey(): void {
  const clear = spawnSync('secret-tool', ['clear', ...keyItem]);
  if (clear.error !== undefined || (clear.status !== 0 && clear.status !== 1)) {
    throw new Error(`secret-tool clear failed: ${String(clear.error ?? clear.stderr)}`);
  }
}

function putKey(hex: string): void {
  const store = spawnSync('secret-tool', ['store', '--label=Nivra data encryption key', ...keyItem], { input: hex });
  if (store.status !== 0) throw new Error(`secret-tool store failed: ${String(store.stderr)}`);
}

const fingerprint = (path: string) => createHash('sha256').update(readFileSync(path)).digest('hex');
const modeOf = (path: string) => (statSync(path).mode & 0o777).toString(8);

const cleanups: (() => void)[] = [];
const sessions: NivraSession[] = [];
const localeVariables = ['LANG', 'LANGUAGE', 'LOCPATH'] as const;
const systemLocale = Object.fromEntries(localeVariables.map((name) => [name, process.env[name]]));

afterEach(async () => {
  for (const session of sessions.splice(0)) await session.close();
  for (const cleanup of cleanups.splice(0)) cleanup();
  for (const name of localeVariables) {
    const value = systemLocale[name];
    if (value === undefined) Reflect.deleteProperty(process.env, name);
    else process.env[name] = value;
  }
});

/**
 * Sets the desktop language of the windows started next. The webview takes
 * it from the process locale, so the locale is built into a private folder
 * where its sources are installed; elsewhere the windows stay in English.
 */
function setDesktopLanguage(locale: 'ru_RU' | 'de_DE'): void {
  const folder = join(tmpdir(), 'nivra-e2e-locales');
  const built = join(folder, `${locale}.UTF-8`);
  if (!existsSync(built) && existsSync(`/usr/share/i18n/locales/${locale}`)) {
    mkdirSync(folder, { recursive: true });
    spawnSync('localedef', ['-i', locale, '-f', 'UTF-8', built], { stdio: 'ignore' });
  }
  if (!existsSync(built)) return;
  Object.assign(process.env, { LOCPATH: folder, LANG: `${locale}.UTF-8`, LANGUAGE: locale.slice(0, 2) });
}

/**
 * A start on a data file its key does not open, in the desktop language of
 * `locale`: the load error with `message`, the way back below it, and the
 * texts of the language it is drawn in.
 */
async function startLost(dataHome: string, locale: 'ru_RU' | 'de_DE', message: string) {
  setDesktopLanguage(locale);
  const pages = await start(dataHome);
  await pages.session.waitFor('[data-recovery="offered"]');
  const t = textsFor(String(await pages.session.execute('return document.documentElement.lang;'))).recovery;
  expect(await pages.text('.start-message')).toBe(message);
  expect(await pages.text('.start-recovery h2')).toBe(t.title);
  await pages.session.saveScreenshot(`lost-key-start-${locale.slice(0, 2)}`);
  return { pages, t };
}

function folder(prefix: string): string {
  const path = mkdtempSync(join(tmpdir(), prefix));
  cleanups.push(() => {
    rmSync(path, { recursive: true, force: true });
  });
  return path;
}

/** A window on `dataHome`. */
async function start(dataHome: string, downloadFolder?: string): Promise<DesktopPages> {
  const session = await NivraSession.start({ dataHome, ...(downloadFolder === undefined ? {} : { downloadFolder }) });
  sessions.push(session);
  await session.waitFor('.app-shell, [data-recovery="offered"], [data-recovery="none"]', 30_000);
  return new DesktopPages(session);
}

async function quit(pages: DesktopPages): Promise<void> {
  await pages.session.settleSaves();
  await pages.session.close();
  sessions.splice(sessions.indexOf(pages.session), 1);
}

function privateDocument(): AppData {
  const at = '2026-05-01T10:00:00.000Z';
  const base = defaultAppData(new Date(at), 'ru');
  return {
    ...base,
    sessionEntries: [{ id: 'entry_1', sessionId: 'desires', content: 'Только для меня: больше моря.', createdAt: at, updatedAt: at }],
  };
}

/** Types into the recovery field, presses the button and answers what the page then says. */
async function tryCode(pages: DesktopPages, typed: string, button: string): Promise<string> {
  await pages.session.typeInto('.recovery-input', typed);
  await pages.clickButton('.start-recovery', button);
  return pages.text('.start-recovery [role="status"]');
}

describe('a start whose key is gone from the keyring', () => {
  it('opens with the code from Settings, puts the key back, and the next start needs no code', async () => {
    const ru = textsFor('ru');
    forgetKey();
    const dataHome = folder('nivra-e2e-lostkey-');
    const downloads = folder('nivra-e2e-lostkey-downloads-');

    // The code, as the Settings card writes it out and saves it.
    let pages = await start(dataHome, downloads);
    await pages.session.waitForFirstSave();
    await pages.openOn(privateDocument());
    await pages.goTo('settings');
    await pages.clickButton('[data-card="recovery"]', ru.recovery.show);
    expect(await pages.session.waitForAlert()).toBe(ru.recovery.showConfirm);
    await pages.session.acceptAlert();
    await pages.session.waitFor('[data-card="recovery"] .recovery-code');
    const code = (await pages.texts('[data-card="recovery"] > .recovery-code span')).join('-');
    const keyHex = storedKey();
    const reading = readRecoveryCode(code);
    // Compared, never printed: a failing test must not show a key.
    expect(keyHex !== null && reading.ok && keyToHex(reading.key) === keyHex).toBe(true);
    await pages.session.execute('document.querySelector(\'[data-card="recovery"]\').scrollIntoView({ block: "center" });');
    await pages.session.saveScreenshot('recovery-code-card-ru');
    await pages.clickButton('[data-card="recovery"]', ru.recovery.saveFile);
    const saved = join(downloads, ru.recovery.fileName);
    await eventually(() => existsSync(saved), 'the code to be saved as a file');
    await eventually(() => readFileSync(saved, 'utf8').includes(code), 'the saved file to be whole');
    expect(readFileSync(saved, 'utf8')).toContain(ru.recovery.sheetText);
    expect(modeOf(saved)).toBe('600');
    await pages.clickButton('[data-card="recovery"]', ru.recovery.hide);
    expect(await pages.count('.recovery-code')).toBe(0);
    await quit(pages);

    // The keyring loses the key: today's message, and below it the way back.
    forgetKey();
    const file = dataFileIn(dataHome);
    const before = fingerprint(file);
    const lost = await startLost(dataHome, 'ru_RU', keyMissing);
    pages = lost.pages;
    const t = lost.t;

    // Bad input and typos are told at once; a code of another key opens nothing.
    const plain = code.replaceAll('-', '');
    const typo = `${plain.slice(0, 30)}${plain[30] === '7' ? '8' : '7'}${plain.slice(31)}`;
    const otherCode = recoveryCodeOf(Uint8Array.from({ length: 32 }, (_, index) => 200 - index));
    const told: [string, string][] = [
      [' ', t.empty],
      [plain.slice(0, 20), t.length({ count: 20 })],
      [`${plain}AB`, t.length({ count: 58 })],
      [`${plain.slice(0, 55)}!`, t.alphabet({ characters: '!' })],
      [typo, t.check],
      [otherCode, t.wrongCode],
    ];
    for (const [index, [typed, message]] of told.entries()) {
      await eventually(async () => (await tryCode(pages, typed, t.open)) === message, `"${message}" for bad code ${String(index)}`);
    }
    await pages.session.execute('document.querySelector(".start-recovery [role=status]").scrollIntoView({ block: "center" });');
    await pages.session.saveScreenshot('lost-key-wrong-code-ru');
    await pages.session.settleSaves();
    expect(fingerprint(file)).toBe(before);
    expect(storedKey() === null).toBe(true);

    // The right code, typed as a person might: lower case, spaces, an O for a 0.
    const typed = code.toLowerCase().replaceAll('-', ' ').replaceAll('0', 'o');
    await pages.session.typeInto('.recovery-input', typed);
    const pressed = performance.now();
    await pages.clickButton('.start-recovery', t.open);
    await pages.session.waitFor('.app-shell');
    console.info(`the right code: Open pressed to the app drawn in ${(performance.now() - pressed).toFixed(0)} ms`);
    expect(storedKey() === keyHex).toBe(true);
    expect((await pages.stored()).sessionEntries[0]?.content).toBe('Только для меня: больше моря.');
    await quit(pages);

    pages = await start(dataHome);
    await pages.session.waitFor('.app-shell');
    expect(await pages.count('.start-recovery')).toBe(0);
    await quit(pages);
  });

  it('"Start over" asks, naming the folder, and moves the unreadable file aside instead of deleting it', async () => {
    forgetKey();
    const dataHome = folder('nivra-e2e-startover-');
    let pages = await start(dataHome);
    await pages.session.waitForFirstSave();
    await quit(pages);

    // Another key in the keyring: the stored key fails authentication.
    const otherKey = keyToHex(Uint8Array.from({ length: 32 }, (_, index) => index + 7));
    putKey(otherKey);
    const file = dataFileIn(dataHome);
    const before = fingerprint(file);
    const lost = await startLost(dataHome, 'de_DE', cannotDecrypt);
    pages = lost.pages;
    const t = lost.t;

    const dataFolder = join(dataHome, 'app.nivra');
    await pages.clickButton('.start-recovery', t.startOver);
    expect(await pages.session.waitForAlert()).toBe(t.startOverConfirm({ folder: dataFolder }));
    await pages.session.dismissAlert();
    await pages.session.settleSaves();
    expect(fingerprint(file)).toBe(before);

    await pages.clickButton('.start-recovery', t.startOver);
    await pages.session.waitForAlert();
    await pages.session.acceptAlert();
    await pages.session.waitFor('.app-shell');
    const aside = readdirSync(dataFolder).filter((name) => /^nivra-data\.unreadable-\d{8}T\d{6}Z\.bin$/u.test(name));
    expect(aside).toHaveLength(1);
    expect(fingerprint(join(dataFolder, aside[0] ?? ''))).toBe(before);
    // The fresh document is saved under the key the keyring holds.
    await eventually(() => existsSync(file), 'the fresh document to be saved');
    expect((await pages.stored()).sessionEntries).toEqual([]);
    expect(storedKey() === otherKey).toBe(true);
    await quit(pages);
  });
});
