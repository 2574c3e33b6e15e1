// The settings page in the real desktop window: controls that survive a
// restart, and "Delete everything" answered through the W3C user-prompt
// commands, checked on disk and in the keyring.
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { defaultAppData } from '../../document/defaults';
import type { AppData, Settings } from '../../document/types';
import { textsFor } from '../../i18n/languages';
import { FakeOllama } from '../fake-ollama';
import { NivraSession } from './webdriver';

const de = textsFor('de');
const en = textsFor('en');
const keyItem = ['service', 'app.nivra', 'account', 'data-encryption-key'];
const screenshotDir = join(import.meta.dirname, '../../../artifacts/screenshots');

/** The key's password as the keyring holds it, or null when there is none. */
function storedKey(): string | null {
  const lookup = spawnSync('secret-tool', ['lookup', ...keyItem], { encoding: 'utf8' });
  return lookup.status === 0 ? lookup.stdout : null;
}

function usedDocument(): AppData {
  const at = '2026-05-01T10:00:00.000Z';
  const base = defaultAppData(new Date(at), 'de');
  return {
    ...base,
    sessionEntries: [{ id: 'entry_1', sessionId: 'desires', content: 'Mehr Meer.', createdAt: at, updatedAt: at }],
    selfMap: { items: [{ id: 'self_1', category: 'value', text: 'Ruhe', userEdited: true, createdAt: at, updatedAt: at }], updatedAt: at },
    settings: { ...base.settings, provider: 'ollama', redactDialogs: false },
  };
}

const systemLanguage = process.env.LANGUAGE;
const sessions: NivraSession[] = [];
let dataHome: string;

beforeEach(() => {
  process.env.LANGUAGE = 'en_GB';
  dataHome = mkdtempSync(join(tmpdir(), 'nivra-e2e-settings-'));
});
afterEach(async () => {
  for (const session of sessions.splice(0)) await session.close();
  rmSync(dataHome, { recursive: true, force: true });
  if (systemLanguage === undefined) delete process.env.LANGUAGE;
  else process.env.LANGUAGE = systemLanguage;
});

async function openWindow(): Promise<NivraSession> {
  const session = await NivraSession.start({ dataHome });
  sessions.push(session);
  await session.waitForFirstSave();
  return session;
}

/** Stores the document and opens the page again on it. */
async function reopenOn(session: NivraSession, data: AppData): Promise<void> {
  const saved = await session.invoke('save_data', { json: JSON.stringify(data) });
  expect(saved).toEqual({ ok: true, value: null });
  await session.navigate('nivra://localhost/');
  await session.waitFor('.app-shell');
}

async function storedDocument(session: NivraSession): Promise<AppData | null> {
  const loaded = await session.invoke('load_data', {});
  return loaded.ok && typeof loaded.value === 'string' ? (JSON.parse(loaded.value) as AppData) : null;
}

async function goTo(session: NivraSession, route: string): Promise<void> {
  await session.clickSelector(`.nav-item[data-route="${route}"]`);
  await session.waitFor(`.nav-item[data-route="${route}"][aria-current="page"]`);
}

/** Chooses an option of a choice list the way the list reports a user's choice. */
async function choose(session: NivraSession, css: string, value: string): Promise<void> {
  await session.execute(
    `const list = document.querySelector(arguments[0]);
     list.value = arguments[1];
     list.dispatchEvent(new Event('change', { bubbles: true }));`,
    css,
    value,
  );
}

const PROVIDER = '[data-card="provider"] select';

async function shownSettings(session: NivraSession) {
  return session.execute(`
    const card = (name) => document.querySelector('[data-card="' + name + '"]');
    const selects = card('provider').querySelectorAll('select');
    return {
      provider: selects[0].value,
      endpoint: card('provider').querySelector('input').value,
      model: selects[1].value,
      tag: card('provider').querySelector('input[placeholder]')?.value ?? null,
      switches: [...card('dialogs').querySelectorAll('input[type="checkbox"]')].map((box) => box.checked),
      retention: card('dialogs').querySelector('select').value,
      language: document.documentElement.lang,
    };
  `);
}

/** The file once it has stopped changing for longer than the save delay. */
async function settledFile(path: string): Promise<Buffer> {
  let before = readFileSync(path);
  for (;;) {
    await new Promise((r) => setTimeout(r, 700));
    const now = readFileSync(path);
    if (now.equals(before)) return now;
    before = now;
  }
}

describe('settings in the desktop window', () => {
  it('writes every control and shows the same values after a restart', async () => {
    const first = await openWindow();
    await goTo(first, 'settings');
    await choose(first, PROVIDER, 'ollama');
    await first.typeInto('[data-card="provider"] input', 'http://127.0.0.1:11434/api');
    await first.execute(`
      const list = document.querySelectorAll('[data-card="provider"] select')[1];
      list.value = '__custom__';
      list.dispatchEvent(new Event('change', { bubbles: true }));`);
    await first.waitFor('[data-card="provider"] input[placeholder]');
    await first.typeInto('[data-card="provider"] input[placeholder]', 'mistral-nemo:12b');
    await first.clickSelector('[data-card="dialogs"] label:nth-of-type(1) input');
    await first.clickSelector('[data-card="dialogs"] label:nth-of-type(3) input');
    await choose(first, '[data-card="dialogs"] select', '7');
    await first.clickSelector('[data-card="language"] [role="radio"][lang="de"]');
    const expected: Settings = {
      provider: 'ollama', ollamaEndpoint: 'http://127.0.0.1:11434/api', ollamaModel: 'mistral-nemo:12b', language: 'de',
      anonymizeDialogNames: false, deleteRawDialogsAfterAnalysis: true, redactDialogs: false, dialogRetentionDays: 7,
    };
    await expect.poll(async () => (await storedDocument(first))?.settings, { timeout: 5000 }).toEqual(expected);
    await first.close();
    sessions.splice(0);

    const second = await openWindow();
    await goTo(second, 'settings');
    expect(await shownSettings(second)).toEqual({
      provider: 'ollama', endpoint: 'http://127.0.0.1:11434/api', model: '__custom__', tag: 'mistral-nemo:12b',
      switches: [false, true, false], retention: '7', language: 'de',
    });
    await second.afterTwoFrames();
    mkdirSync(screenshotDir, { recursive: true });
    writeFileSync(join(screenshotDir, 'desktop-settings-de.png'), await second.screenshot());
  });

  it('"Delete everything" cancelled changes nothing', async () => {
    const session = await openWindow();
    await reopenOn(session, usedDocument());
    await goTo(session, 'settings');
    // The reopened document is written back once after its load; compare
    // against the file as it stands after that.
    const fileBefore = await settledFile(session.dataFile);
    const keyBefore = storedKey();
    await session.clickSelector('[data-card="danger"] .btn-danger');
    expect(await session.waitForAlert()).toBe(de.settings.dangerConfirm);
    await session.dismissAlert();
    await new Promise((r) => setTimeout(r, 600));
    expect(readFileSync(session.dataFile).equals(fileBefore)).toBe(true);
    expect(storedKey()).toBe(keyBefore);
    expect((await storedDocument(session))?.selfMap.items).toHaveLength(1);
  });

  it('"Delete everything" confirmed removes the data file and its key, keeps the language and zeroes the counts', async () => {
    const session = await openWindow();
    await reopenOn(session, usedDocument());
    await goTo(session, 'settings');
    const keyBefore = storedKey();
    expect(keyBefore).not.toBeNull();
    await session.clickSelector('[data-card="danger"] .btn-danger');
    expect(await session.waitForAlert()).toBe(de.settings.dangerConfirm);
    await session.acceptAlert();
    // The file and its key go at once; the fresh document is written 300 ms later under a new key.
    const giveUp = Date.now() + 5000;
    while (existsSync(session.dataFile) && Date.now() < giveUp) await new Promise((r) => setTimeout(r, 5));
    expect(existsSync(session.dataFile)).toBe(false);
    expect(storedKey()).not.toBe(keyBefore);
    await expect.poll(() => existsSync(session.dataFile), { timeout: 5000 }).toBe(true);
    const stored = await storedDocument(session);
    expect(stored?.settings).toEqual(defaultAppData(new Date(), 'de').settings);
    expect([stored?.sessionEntries, stored?.selfMap.items]).toEqual([[], []]);
    expect(await session.execute('return document.documentElement.lang')).toBe('de');
    expect(await session.execute('return document.querySelector(\'[data-card="danger"] [role="status"]\').textContent')).toBe('');
    await goTo(session, 'home');
    expect(await session.execute(`
      return [...document.querySelectorAll('[data-stat] .stat-number')].map((n) => n.textContent).join(',');`)).toBe('0,0,0');
  });
});

describe('"Delete everything" while work on the old document is under way', () => {
  it('writes only the fresh document after the clear: the pending save is dropped and the running reflection stopped', async () => {
    const ollama = await FakeOllama.start();
    try {
      await ollama.use({ name: 'slow', delayMs: 3000, reply: '{"reflection":"Zu spät.","selfMapItems":[]}' });
      const session = await openWindow();
      const used = usedDocument();
      await reopenOn(session, { ...used, settings: { ...used.settings, ollamaEndpoint: ollama.endpoint, ollamaModel: 'llama3.2:3b' } });
      await goTo(session, 'sessions');
      await session.typeInto('.session-detail textarea', 'Nur für mich.');
      await session.execute(`[...document.querySelectorAll('.session-detail button')].find((b) => b.textContent === arguments[0]).click();`, de.sessions.reflect);
      await expect.poll(async () => (await ollama.requests()).length, { timeout: 5000 }).toBe(1);
      await goTo(session, 'settings');
      // A change the save cycle has not written yet, then the reset.
      await session.clickSelector('[data-card="dialogs"] label:nth-of-type(1) input');
      await session.clickSelector('[data-card="danger"] .btn-danger');
      await session.waitForAlert();
      await session.acceptAlert();

      // Every write replaces the file (a new inode); count the ones after the clear
      // until well past the reflection's answer.
      const writes = new Set<number>();
      let cleared = false;
      const until = Date.now() + 5000;
      while (Date.now() < until) {
        // The store thread may remove the file between a check and a stat.
        const inode = statSync(session.dataFile, { throwIfNoEntry: false })?.ino;
        if (inode === undefined) cleared = true;
        else if (cleared) writes.add(inode);
        await new Promise((r) => setTimeout(r, 5));
      }
      expect(cleared).toBe(true);
      expect(writes.size).toBe(1);
      const stored = await storedDocument(session);
      expect(stored?.settings).toEqual(defaultAppData(new Date(), 'de').settings);
      expect([stored?.sessionEntries, stored?.selfMap.items]).toEqual([[], []]);
      expect(await session.execute('return document.querySelectorAll(".note-card").length')).toBe(0);
    } finally {
      await ollama.close();
    }
  });
});

describe('the model download in the desktop window', () => {
  it('checks the model, downloads it with a progress bar that keeps going while the user is on another page', async () => {
    const server = await FakeOllama.start();
    try {
      const session = await openWindow();
      await goTo(session, 'settings');
      await session.typeInto('[data-card="provider"] input', server.endpoint);
      await session.clickSelector('[data-card="provider"] .model-status .btn-secondary');
      const line = 'return document.querySelector(\'[data-card="provider"] .model-status [role="status"] p\')?.textContent ?? null';
      await expect.poll(() => session.execute(line), { timeout: 10_000 }).toBe(en.modelStatus.missing({ model: 'ministral-3:8b' }));

      await server.use({ name: 'pull-lines', lines: 200, intervalMs: 100 });
      await session.clickSelector('[data-card="provider"] .model-status .btn-primary');
      const percent = 'return document.querySelector(\'[data-card="provider"] progress\')?.value ?? null';
      await expect.poll(async () => Number(await session.execute(percent)), { timeout: 10_000 }).toBeGreaterThan(5);
      const before = Number(await session.execute(percent));
      await session.execute('document.querySelector(\'[data-card="provider"] progress\').scrollIntoView({ block: "center" })');
      await session.afterTwoFrames();
      mkdirSync(screenshotDir, { recursive: true });
      writeFileSync(join(screenshotDir, 'desktop-settings-download-en.png'), await session.screenshot());

      await goTo(session, 'home');
      await new Promise((r) => setTimeout(r, 1500));
      await goTo(session, 'settings');
      const after = Number(await session.execute(percent));
      expect(after).toBeGreaterThan(before);
      await expect.poll(() => session.execute(line), { timeout: 60_000 }).toBe(en.modelStatus.installed({ model: 'ministral-3:8b' }));
      expect(await session.execute(percent)).toBeNull();
      const pulls = (await server.requests()).filter((request) => request.path === '/api/pull');
      expect(pulls).toHaveLength(1);
    } finally {
      await server.close();
    }
  });
});
