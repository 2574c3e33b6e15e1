// The export and settings pages in browser mode, in headless Chromium: real
// downloads, the real file chooser and the page's modal questions.
import { mkdtempSync, readFileSync, rmSync, truncateSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { defaultAppData } from '../../document/defaults';
import { report } from '../../document/testFixtures';
import type { AppData } from '../../document/types';
import { textsFor } from '../../i18n/languages';
import { FakeOllama } from '../fake-ollama';
import { ChromiumApp, settleSaves, type OpenedApp, type OpenOptions } from './app';
import { ExportScreen } from './pages/ExportScreen';
import { SettingsScreen } from './pages/SettingsScreen';

const en = textsFor('en');
const ru = textsFor('ru');
const de = textsFor('de');
const AT = '2026-05-01T10:00:00.000Z';

function usedDocument(language: 'en' | 'ru' | 'de'): AppData {
  const base = defaultAppData(new Date(AT), language);
  return {
    ...base,
    sessionEntries: [
      { id: 'entry_2', sessionId: 'fears', content: 'Ich fürchte, gesehen zu werden.', aiReflection: 'Vielleicht.', createdAt: AT, updatedAt: AT },
      { id: 'entry_1', sessionId: 'desires', content: 'Mehr Zeit draußen.', createdAt: AT, updatedAt: AT },
    ],
    selfMap: {
      items: [
        { id: 'self_2', category: 'value', text: 'Ruhe zählt', confidence: 'high', userEdited: true, createdAt: AT, updatedAt: AT },
        { id: 'self_1', category: 'fear', text: 'Gesehen werden', userEdited: false, createdAt: AT, updatedAt: AT },
        { id: 'self_3', category: 'desire', text: 'Meer', userEdited: true, createdAt: AT, updatedAt: AT },
      ],
      updatedAt: AT,
    },
    dialogReports: [report()],
    settings: { ...base.settings, provider: 'ollama', dialogRetentionDays: 90 },
  };
}

const files = mkdtempSync(join(tmpdir(), 'nivra-e2e-export-'));
let app: ChromiumApp;

interface Opened extends OpenedApp {
  readonly exports: ExportScreen;
  readonly settings: SettingsScreen;
  readonly document: () => Promise<AppData>;
}

async function open(options: OpenOptions = {}): Promise<Opened> {
  const opened = await app.open(options);
  await opened.frame.waitUntilShown();
  await opened.page.evaluate(() => document.fonts.ready);
  return {
    ...opened,
    exports: new ExportScreen(opened.page),
    settings: new SettingsScreen(opened.page),
    document: async () => JSON.parse((await opened.storedDocument()) ?? 'null') as AppData,
  };
}

/** Waits until the stored document satisfies the check (the save comes 300 ms after a change). */
async function storedMatches(opened: Opened, check: (data: AppData) => boolean): Promise<void> {
  await expect.poll(async () => check(await opened.document()), { timeout: 5000 }).toBe(true);
}

beforeAll(async () => { app = await ChromiumApp.start(); });
afterEach(async () => { await app.closePages(); });
afterAll(async () => {
  await app.close();
  rmSync(files, { recursive: true, force: true });
});

describe('backup and restore in Chromium', () => {
  it('downloads a backup and restores it in a fresh profile: counts, Self Map and language come back', async () => {
    const source = await open({ storedDocument: JSON.stringify(usedDocument('de')) });
    await source.frame.goTo('export');
    const download = await source.exports.download(source.exports.backupButton);
    expect(download.suggestedFilename()).toMatch(/^nivra-backup-\d{4}-\d{2}-\d{2}\.json$/);
    expect(download.suggestedFilename()).toContain(new Date().toISOString().slice(0, 10));
    const backupPath = join(files, 'backup.json');
    await download.saveAs(backupPath);
    const backup = JSON.parse(readFileSync(backupPath, 'utf8')) as { format: string; exportedAt: string; data: AppData };
    expect(Object.keys(backup)).toEqual(['format', 'exportedAt', 'data']);
    expect(backup.data).toEqual(await source.document());
    await source.screenshot('export-de');

    const fresh = await open({ languages: ['en-GB'] });
    expect(await fresh.home.count('items')).toBe(0);
    await fresh.frame.goTo('export');
    const questions = await fresh.exports.restore(backupPath);
    expect(questions).toEqual([en.exportView.restoreConfirm]);
    expect(await fresh.exports.resultLine.textContent()).toBe(de.exportView.restored);
    expect(await fresh.exports.resultLine.getAttribute('class')).toBe('ok');
    expect(await fresh.frame.rootLanguage()).toBe('de');
    await storedMatches(fresh, (data) => JSON.stringify(data) === JSON.stringify(backup.data));
    await fresh.frame.goTo('home');
    expect([await fresh.home.count('notes'), await fresh.home.count('items'), await fresh.home.count('reports')]).toEqual([2, 3, 1]);
  });

  it('restores a Russian backup and the whole interface switches to Russian', async () => {
    const path = join(files, 'russian.json');
    writeFileSync(path, JSON.stringify({ format: 'nivra-backup', exportedAt: AT, data: usedDocument('ru') }, null, 2));
    const opened = await open({ languages: ['de-DE'] });
    await opened.frame.goTo('export');
    expect(await opened.exports.restore(path)).toEqual([de.exportView.restoreConfirm]);
    expect(await opened.exports.resultLine.textContent()).toBe(ru.exportView.restored);
    expect(await opened.frame.rootLanguage()).toBe('ru');
    expect(await opened.frame.navButton('settings').locator('.nav-label').textContent()).toBe(ru.nav.settings.label);
    expect(await opened.frame.pageHeading.textContent()).toBe(ru.exportView.title);
    expect(await opened.exports.preview.inputValue()).toContain(`# ${ru.markdown.title}`);
    await opened.screenshot('export-restored-ru');
  });

  const sparse200MB = () => {
    const path = join(files, 'huge.json');
    writeFileSync(path, '');
    truncateSync(path, 200 * 1000 * 1000);
    return path;
  };
  const refused: [string, () => string | { name: string; buffer: Buffer }][] = [
    ['a file that is not JSON', () => ({ name: 'notes.json', buffer: Buffer.from('Dear diary') })],
    ['a JSON list', () => ({ name: 'list.json', buffer: Buffer.from('[]') })],
    ['a binary file', () => ({ name: 'photo.json', buffer: Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0xff, 0xfe]) })],
    ['a backup whose data carries prototype keys', () => ({ name: 'proto.json', buffer: Buffer.from('{"format":"nivra-backup","data":{"__proto__":{"isAdmin":true}}}') })],
    ['a backup nested far too deep', () => ({ name: 'deep.json', buffer: Buffer.from(`{"format":"nivra-backup","data":{"x":${'['.repeat(100_000)}${']'.repeat(100_000)}}}`) })],
    ['a 200 MB file', sparse200MB],
  ];
  it.each(refused)('refuses %s with a clear line, no question, nothing changed', async (_, file) => {
    const stored = JSON.stringify(usedDocument('en'));
    const opened = await open({ storedDocument: stored });
    await storedMatches(opened, () => true);
    const before = await opened.storedDocument();
    await opened.frame.goTo('export');
    expect(await opened.exports.restore(file())).toEqual([]);
    expect(await opened.exports.resultLine.textContent()).toBe(en.exportView.restoreNotBackup);
    expect(await opened.exports.resultLine.getAttribute('class')).toBe('error');
    await settleSaves(opened.page);
    expect(await opened.storedDocument()).toBe(before);
    // The page stays usable: the next download still works.
    expect((await opened.exports.download(opened.exports.markdownButton)).suggestedFilename()).toMatch(/\.md$/);
  });

  it('refuses a backup of a newer schema with its own message', async () => {
    const opened = await open();
    await opened.frame.goTo('export');
    const newer = { name: 'newer.json', buffer: Buffer.from('{"format":"nivra-backup","data":{"version":3}}') };
    expect(await opened.exports.restore(newer)).toEqual([]);
    expect(await opened.exports.resultLine.textContent()).toBe('This data was written by a newer Nivra (schema 3); this app understands up to 2.');
  });

  it('asks again when the same file is chosen twice, and a cancelled question changes nothing', async () => {
    const path = join(files, 'twice.json');
    writeFileSync(path, JSON.stringify({ format: 'nivra-backup', exportedAt: AT, data: usedDocument('en') }));
    const opened = await open();
    await opened.frame.goTo('export');
    expect(await opened.exports.restore(path, 'dismiss')).toEqual([en.exportView.restoreConfirm]);
    expect(await opened.exports.resultLine.count()).toBe(0);
    await opened.frame.goTo('home');
    expect(await opened.home.count('items')).toBe(0);
    await opened.frame.goTo('export');
    expect(await opened.exports.restore(path)).toEqual([en.exportView.restoreConfirm]);
    expect(await opened.exports.resultLine.textContent()).toBe(en.exportView.restored);
    expect(await opened.exports.restore(path)).toEqual([en.exportView.restoreConfirm]);
    expect(await opened.exports.resultLine.textContent()).toBe(en.exportView.restored);
  });

  it.each(['en', 'ru', 'de'] as const)('downloads in %s exactly the Markdown the preview shows', async (language) => {
    const opened = await open({ storedDocument: JSON.stringify(usedDocument(language)) });
    await opened.frame.goTo('export');
    const preview = await opened.exports.preview.inputValue();
    expect(preview.startsWith(`# ${textsFor(language).markdown.title}\n`)).toBe(true);
    const download = await opened.exports.download(opened.exports.markdownButton);
    expect(download.suggestedFilename()).toMatch(/^nivra-export-\d{4}-\d{2}-\d{2}\.md$/);
    const path = join(files, `export-${language}.md`);
    await download.saveAs(path);
    expect(readFileSync(path, 'utf8')).toBe(preview);
    await opened.screenshot(`export-${language}`);
  });
});

describe('privacy settings in Chromium', () => {
  it('writes every control into the settings, and they survive a reload', async () => {
    const opened = await open({ languages: ['en-GB'] });
    const { settings, page } = opened;
    await opened.frame.goTo('settings');
    await settings.provider.selectOption('ollama');
    await settings.endpoint.fill('http://localhost:11434/base');
    await settings.model.selectOption('ministral-3:14b');
    expect(await settings.modelNote.textContent()).toBe(en.settings.modelNote({ note: en.settings.modelNotes.nuance, tag: 'ministral-3:14b' }));
    for (const index of [0, 1, 2] as const) await settings.switchBox(index).uncheck();
    await settings.retention.selectOption('0');
    await storedMatches(opened, (data) => data.settings.dialogRetentionDays === 0);
    const expected = {
      provider: 'ollama', ollamaEndpoint: 'http://localhost:11434/base', ollamaModel: 'ministral-3:14b', language: 'en',
      anonymizeDialogNames: false, deleteRawDialogsAfterAnalysis: false, redactDialogs: false, dialogRetentionDays: 0,
    };
    expect((await opened.document()).settings).toEqual(expected);

    await page.reload();
    await opened.frame.waitUntilShown();
    await opened.frame.goTo('settings');
    expect(await settings.provider.inputValue()).toBe('ollama');
    expect(await settings.endpoint.inputValue()).toBe('http://localhost:11434/base');
    expect(await settings.model.inputValue()).toBe('ministral-3:14b');
    expect(await Promise.all([0, 1, 2].map((i) => settings.switchBox(i as 0 | 1 | 2).isChecked()))).toEqual([false, false, false]);
    expect(await settings.retention.locator('option:checked').textContent()).toBe(en.settings.retentionForever);
  });

  it('switches the whole interface with the language group; the Russian hint follows language and provider', async () => {
    const opened = await open({ languages: ['en-GB'] });
    const { settings } = opened;
    await opened.frame.goTo('settings');
    expect(await settings.card('language').locator('[role="radiogroup"]').getAttribute('aria-labelledby')).toBeTruthy();
    expect(await settings.languageButton('en').getAttribute('aria-checked')).toBe('true');
    expect(await settings.card('language').locator('[role="radio"]').allTextContents()).toEqual(['English', 'Русский', 'Deutsch']);
    await settings.languageButton('ru').click();
    expect(await opened.frame.rootLanguage()).toBe('ru');
    expect(await opened.frame.pageHeading.textContent()).toBe(ru.settings.title);
    expect(await settings.languageButton('ru').getAttribute('aria-checked')).toBe('true');
    expect(await settings.hints.allTextContents()).toEqual([ru.settings.languageHint]);
    await settings.provider.selectOption('ollama');
    expect(await settings.hints.allTextContents()).toEqual([ru.settings.languageHint, ru.settings.russianHint]);
    await opened.screenshot('settings-ru');
    await settings.provider.selectOption('mock');
    expect(await settings.hints.allTextContents()).toEqual([ru.settings.languageHint]);
    await settings.languageButton('de').click();
    expect(await opened.frame.navButton('home').locator('.nav-label').textContent()).toBe(de.nav.home.label);
    await opened.screenshot('settings-de');
    await settings.languageButton('en').click();
    await opened.screenshot('settings-en');
    await storedMatches(opened, (data) => data.settings.language === 'en' && data.settings.provider === 'mock');
  });

  it('takes another Ollama model by its tag, and a typed catalogue tag selects that entry', async () => {
    const opened = await open();
    const { settings } = opened;
    await opened.frame.goTo('settings');
    await settings.model.selectOption('__custom__');
    expect(await settings.model.locator('option:checked').textContent()).toBe(en.settings.customModel);
    expect(await settings.modelTag.inputValue()).toBe('');
    expect(await settings.modelTag.getAttribute('placeholder')).toBe(en.settings.modelTagPlaceholder);
    expect(await settings.checkButton.isDisabled()).toBe(true);
    await storedMatches(opened, (data) => data.settings.ollamaModel === '');
    await settings.modelTag.fill('mistral-nemo:12b');
    expect(await settings.checkButton.isDisabled()).toBe(false);
    await storedMatches(opened, (data) => data.settings.ollamaModel === 'mistral-nemo:12b');
    await settings.modelTag.fill('ministral-3:3');
    await settings.modelTag.press('b');
    expect(await settings.model.inputValue()).toBe('ministral-3:3b');
    expect(await settings.modelTag.count()).toBe(0);
    expect(await settings.modelNote.textContent()).toContain('ollama pull ministral-3:3b');
  });

  it('checks the model against the local Ollama server and names what to run when it is missing', async () => {
    const server = await FakeOllama.start();
    try {
      const opened = await open();
      const { settings } = opened;
      await opened.frame.goTo('settings');
      await settings.endpoint.fill(server.endpoint);
      await settings.model.selectOption('__custom__');
      await settings.modelTag.fill('llama3.2:3b');
      await settings.checkButton.click();
      await expect.poll(() => settings.modelLine.textContent()).toBe(en.modelStatus.installed({ model: 'llama3.2:3b' }));
      await settings.model.selectOption('ministral-3:14b');
      await settings.checkButton.click();
      await expect.poll(() => settings.modelLine.textContent()).toBe(
        `${en.modelStatus.missing({ model: 'ministral-3:14b' })} ${en.modelStatus.missingBrowser({ model: 'ministral-3:14b' })}`,
      );
      expect(await settings.downloadButton.count()).toBe(0);
      expect(await settings.card('provider').textContent()).toContain(en.settings.browserOllamaHint);
      await opened.screenshot('settings-model-missing-en');
    } finally {
      await server.close();
    }
  });
});

describe('the recovery code in Chromium', () => {
  it.each(['en', 'de'] as const)('says that browser mode has no key and offers no code (%s)', async (language) => {
    const t = textsFor(language).recovery;
    const opened = await open({ storedDocument: JSON.stringify(usedDocument(language)) });
    await opened.frame.goTo('settings');
    const card = opened.settings.card('recovery');
    expect(await card.locator('h3').textContent()).toBe(t.cardTitle);
    expect(await card.locator('p').textContent()).toBe(t.browserNoKey);
    expect(await card.locator('button').count()).toBe(0);
    await card.scrollIntoViewIfNeeded();
    await opened.screenshot(`recovery-card-browser-${language}`);
  });
});

describe('deleting everything in Chromium', () => {
  it('cancelled: nothing changes', async () => {
    const opened = await open({ storedDocument: JSON.stringify(usedDocument('de')) });
    await storedMatches(opened, () => true);
    const before = await opened.storedDocument();
    await opened.frame.goTo('settings');
    const questions: string[] = [];
    opened.page.once('dialog', (dialog) => { questions.push(dialog.message()); void dialog.dismiss(); });
    await opened.settings.deleteButton.click();
    await expect.poll(() => questions).toEqual([de.settings.dangerConfirm]);
    await settleSaves(opened.page);
    expect(await opened.storedDocument()).toBe(before);
    await opened.frame.goTo('home');
    expect(await opened.home.count('items')).toBe(3);
  });

  it('confirmed: the data goes, the language stays, every other setting is back to its default', async () => {
    const opened = await open({ storedDocument: JSON.stringify(usedDocument('de')) });
    await opened.frame.goTo('settings');
    opened.page.once('dialog', (dialog) => void dialog.accept());
    await opened.settings.deleteButton.click();
    await storedMatches(opened, (data) => data.selfMap.items.length === 0);
    const stored = await opened.document();
    expect(stored.settings).toEqual({ ...defaultAppData(new Date(), 'de').settings });
    expect([stored.sessionEntries, stored.dialogReports, stored.completedSessions]).toEqual([[], [], {}]);
    expect(await opened.frame.rootLanguage()).toBe('de');
    expect(await opened.settings.dangerLine.count()).toBe(0);
    await opened.frame.goTo('home');
    expect([await opened.home.count('notes'), await opened.home.count('items'), await opened.home.count('reports')]).toEqual([0, 0, 0]);
  });
});
