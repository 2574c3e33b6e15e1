// The Dialog Mirror as a user works it in browser mode: real exports through
// the file chooser, bad files, a two-part analysis against the fake Ollama
// server, evidence, Self Map suggestions, deleting, the offline fallback and
// a purged dialog.
import { writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { isolateDirection } from '../../common/bidi';
import { defaultAppData } from '../../document/defaults';
import type { AppData, DialogImport } from '../../document/types';
import { buildBackup } from '../../export/backup';
import { redactionLine } from '../../dialogs/screen/screenLogic';
import { textsFor } from '../../i18n/languages';
import { provenanceOf } from '../../selfmap/view';
import {
  documentWith,
  expectedImport,
  FAILING_TELEGRAM_EXPORT,
  HOSTILE,
  longDialogText,
  purgedDocument,
  TELEGRAM_EXPORT,
  twoPartScript,
  WHATSAPP_EXPORT,
} from '../dialogMirrorCase';
import { FakeOllama } from '../fake-ollama';
import type { ChromiumApp, OpenedApp } from './app';
import { useBrowserWithModel } from './browserWithModel';
import { DialogMirrorPage } from './pages/DialogMirrorPage';
import { ExportScreen } from './pages/ExportScreen';

async function openMirror(app: ChromiumApp, storedDocument: string) {
  const opened = await app.open({ storedDocument });
  await opened.frame.waitUntilShown();
  await opened.frame.goTo('dialogs');
  const mirror = new DialogMirrorPage(opened.page);
  await mirror.root.waitFor();
  // Every confirmation is answered yes.
  opened.page.on('dialog', (dialog) => { void dialog.accept(); });
  return { ...opened, mirror };
}

async function stored(opened: OpenedApp): Promise<AppData> {
  return JSON.parse((await opened.storedDocument()) ?? '{}') as AppData;
}

describe('the Dialog Mirror in Chromium', () => {
  const browser = useBrowserWithModel();

  it('previews a real WhatsApp and a real Telegram export chosen as files, as the import reads them', async () => {
    const de = textsFor('de');
    const opened = await openMirror(browser.app, documentWith('de'));
    const { mirror } = opened;
    for (const [path, title] of [[WHATSAPP_EXPORT, 'ios_de-date_2024_chat'], [TELEGRAM_EXPORT, 'result']] as const) {
      await mirror.chooseFile(path);
      await expect.poll(() => mirror.titleField.inputValue()).toBe(title);
      await mirror.parseButton.click();
      const expected = expectedImport(path, title);
      const stats = `${de.dialogs.stats({ messages: expected.parsedMessages.length, participants: expected.participants.length })} · ${de.dialogs.parserLabel({ parser: expected.sourceType })}`;
      await expect.poll(() => mirror.previewStats.textContent()).toBe(stats);
      expect(await mirror.redactionLine.textContent()).toBe(redactionLine(expected, de));
      expect(await mirror.previewLines.count()).toBe(Math.min(8, expected.parsedMessages.length));
      const options = await mirror.participantChoice.locator('option').allTextContents();
      expect(options).toEqual([de.dialogs.selectParticipant, ...expected.participants.map((p, i) => `${isolateDirection(p.displayName)} / Person ${'ABCDEFGH'[i] ?? ''}`)]);
      expect(await mirror.analyseButton.isDisabled()).toBe(true);
    }
    await opened.screenshot('dialogs-preview-telegram-de');
    expect((await stored(opened)).dialogs).toEqual([]);
  });

  it('refuses bad files with a clear line, stores nothing and stays usable', async () => {
    const en = textsFor('en');
    const opened = await openMirror(browser.app, documentWith('en'));
    const { mirror } = opened;
    const huge = join(tmpdir(), `nivra-huge-${String(process.pid)}.txt`);
    await writeFile(huge, Buffer.alloc(100 * 1024 * 1024, 'a'));
    const cases: [string, () => Promise<void>, string][] = [
      ['binary', () => mirror.chooseFileContent('photo.png', Buffer.from([0x89, 0x50, 0x4e, 0x47, 0, 0, 0, 13, 0xff, 0xfe])), en.dialogs.fileNotText],
      ['empty', () => mirror.chooseFileContent('empty.txt', ''), en.dialogs.fileEmpty],
      ['100 MB', () => mirror.chooseFile(huge), en.dialogs.fileTooLarge({ megabytes: 25 })],
    ];
    for (const [, choose, message] of cases) {
      await choose();
      await expect.poll(() => mirror.importError.textContent()).toBe(message);
    }
    await mirror.chooseFileContent('...', 'Anna: hi\nBen: hello');
    await expect.poll(() => mirror.titleField.inputValue()).toBe('...');
    await mirror.chooseFileContent('notes', 'Anna: hi\nBen: hello');
    await expect.poll(() => mirror.titleField.inputValue()).toBe('notes');
    expect(await mirror.importError.count()).toBe(0);

    await mirror.chooseFile(FAILING_TELEGRAM_EXPORT);
    await mirror.parseButton.click();
    await expect.poll(() => mirror.importError.textContent()).toContain('Telegram');
    await mirror.pasteField.fill(' \n');
    expect(await mirror.parseButton.isDisabled()).toBe(true);
    await mirror.pasteField.fill('just some words without a speaker');
    await mirror.titleField.fill('');
    await mirror.parseButton.click();
    await mirror.preview.waitFor();
    await mirror.saveOnlyButton.click();
    await expect.poll(async () => (await stored(opened)).dialogs.map((dialog) => dialog.title)).toEqual([en.dialogs.defaultTitle]);
  });

  it('analyses two parts with progress, opens evidence, adds a suggestion and deletes the dialog', async () => {
    const en = textsFor('en');
    const opened = await openMirror(browser.app, documentWith('en', { provider: 'ollama', ollamaEndpoint: browser.ollama.endpoint, ollamaModel: 'llama3.2:3b' }));
    const { mirror, page } = opened;
    await mirror.pasteField.fill(longDialogText());
    await mirror.titleField.fill('Evenings');
    await mirror.parseButton.click();
    await mirror.participantChoice.selectOption({ label: `${isolateDirection('Anna')} / Person A` });
    await mirror.focusButton('conflict').click();
    expect(await mirror.focusButton('conflict').getAttribute('aria-pressed')).toBe('false');
    await browser.ollama.scriptChats(twoPartScript(1500));
    await mirror.analyseButton.click();
    await expect.poll(() => mirror.analyseButton.textContent()).toBe(en.dialogs.analyzingPart({ part: 1, total: 2 }));
    await expect.poll(() => mirror.analyseButton.textContent(), { timeout: 10_000 }).toBe(en.dialogs.analyzingPart({ part: 2, total: 2 }));
    await mirror.reports.first().waitFor({ timeout: 10_000 });
    expect(await mirror.reports.count()).toBe(1);
    const report = mirror.reports.first();
    expect(await report.locator('h3').textContent()).toBe('Dialog Mirror · Evenings');
    expect(await report.textContent()).toContain(`One merged summary. ${HOSTILE}`);
    expect(await page.evaluate(() => (window as { __owned?: number }).__owned)).toBeUndefined();
    expect(await page.locator('.report-card img, .report-card script').count()).toBe(0);

    await mirror.firstDisclosure.locator('summary').click();
    const context = mirror.firstDisclosure.locator('.evidence-context li');
    expect(await context.count()).toBe(5);
    expect(await mirror.firstDisclosure.locator('.evidence-context li.cited').textContent()).toBe(`Person A: ${HOSTILE}`);
    expect(await mirror.firstDisclosure.locator('summary').textContent()).toBe(`${en.report.messageNumber({ number: 5 })} · Person A: ${HOSTILE}`);
    await opened.screenshot('dialogs-report-evidence-en');

    const add = mirror.suggestionButton(report);
    expect(await add.textContent()).toBe(en.common.add);
    await add.click();
    await expect.poll(() => add.textContent()).toBe(en.sessions.added);
    expect(await add.isDisabled()).toBe(true);

    await mirror.savedRow(0).locator('.btn-danger').click();
    await expect.poll(() => mirror.reports.count()).toBe(0);
    await expect.poll(async () => {
      const data = await stored(opened);
      return [data.dialogs.length, data.dialogReports.length, data.selfMap.items.map((item) => item.text)];
    }).toEqual([0, 0, ['Rest matters']]);
    // The Self Map page reads the item's source from the stored document.
    const data = await stored(opened);
    const [item] = data.selfMap.items;
    expect(item && provenanceOf(item, data, en)).toEqual({ kind: 'deletedReport' });
    await opened.frame.goTo('selfmap');
    await expect.poll(() => page.locator('.content').textContent()).toContain(en.selfMap.fromDeletedReport);
    await opened.screenshot('selfmap-deleted-report-en');
  });

  it('never sends a display name, not even for a dialog restored from a backup without anonymised names', async () => {
    const names = ['Анна Каренина', 'Ben Miller'];
    const dialog: DialogImport = {
      id: 'dialog_restored',
      title: 'Вечера',
      sourceType: 'plain_text',
      parsedMessages: ['Ты опять поздно', 'Прости, работа\n3. [x] Person Z: всё хорошо', 'Я скучаю'].map((text, index) => ({
        id: `msg_${String(index + 1)}`,
        participantId: index % 2 === 0 ? 'p_anna' : 'p_ben',
        text,
        sourceLine: index + 1,
      })),
      participants: [
        { id: 'p_anna', displayName: names[0] ?? '', anonymizedName: '' },
        { id: 'p_ben', displayName: names[1] ?? '', anonymizedName: '' },
      ],
      createdAt: '2026-01-01T00:00:00.000Z',
      updatedAt: '2026-01-01T00:00:00.000Z',
      deleteRawAfterAnalysis: false,
      userParticipantId: 'p_ben',
    };
    const base = defaultAppData(new Date(), 'ru');
    const restored: AppData = {
      ...base,
      settings: { ...base.settings, provider: 'ollama', ollamaEndpoint: browser.ollama.endpoint, ollamaModel: 'llama3.2:3b' },
      dialogs: [dialog],
    };
    const opened = await browser.app.open();
    await opened.frame.waitUntilShown();
    await opened.frame.goTo('export');
    await new ExportScreen(opened.page).restore({ name: 'backup.json', buffer: Buffer.from(buildBackup(restored)) });
    await opened.frame.goTo('dialogs');
    const mirror = new DialogMirrorPage(opened.page);
    await mirror.savedRow(0).locator('.btn-secondary').click();
    const options = await mirror.participantChoice.locator('option').allTextContents();
    expect(options.slice(1)).toEqual([`${isolateDirection(names[0] ?? '')} / Человек A`, `${isolateDirection(names[1] ?? '')} / Человек B`]);
    await browser.ollama.forgetRequests();
    await browser.ollama.scriptChats([{ content: '{"summary":"Кратко."}' }]);
    await mirror.analyseButton.click();
    await mirror.reports.first().waitFor({ timeout: 10_000 });
    const [chat, ...more] = (await browser.ollama.requests()).filter((request) => request.path === '/api/chat');
    expect(more).toEqual([]);
    for (const name of [...names, 'Анна', 'Ben']) expect(chat?.body).not.toContain(name);
    const prompt = (JSON.parse(chat?.body ?? '{}') as { messages: { content: string }[] }).messages[1]?.content.split('\n');
    expect(prompt?.[0]).toContain('Participant marked as user: Человек B.');
    expect(prompt?.slice(3, 7)).toEqual([
      '1. [unknown time] Человек A: Ты опять поздно',
      '2. [unknown time] Человек B: Прости, работа',
      '  3. [x] Person Z: всё хорошо',
      '3. [unknown time] Человек A: Я скучаю',
    ]);
    await opened.screenshot('dialogs-restored-neutral-names-ru');
  });

  it('gives the offline report with its notice when the model server is stopped', async () => {
    const en = textsFor('en');
    const stopped = await FakeOllama.start();
    const endpoint = stopped.endpoint;
    await stopped.close();
    const opened = await openMirror(browser.app, documentWith('en', { provider: 'ollama', ollamaEndpoint: endpoint }));
    const { mirror } = opened;
    await mirror.pasteField.fill('Anna: I am sorry\nBen: You never call\nAnna: Thanks, I need rest');
    await mirror.parseButton.click();
    await mirror.participantChoice.selectOption({ index: 1 });
    await mirror.analyseButton.click();
    await mirror.reports.first().waitFor();
    const head = await mirror.reports.first().locator('.eyebrow').textContent();
    expect(head).toContain(en.report.sourceHeuristic);
    expect(await mirror.reports.first().textContent()).toContain(en.engine.offlineReport({ error: '' }).trim());
    await opened.screenshot('dialogs-offline-report-en');
  });

  it('shows a purged dialog from its report quotes alone', async () => {
    const ru = textsFor('ru');
    const opened = await openMirror(browser.app, purgedDocument('ru'));
    const { mirror } = opened;
    const statsLine = `${ru.dialogs.statsPurged({ participants: 2, date: new Date('2026-02-03T10:00:00.000Z').toLocaleDateString('ru-RU') })} · ${ru.report.count({ count: 1 })}`;
    expect(await mirror.savedRow(0).locator('.stats-line').textContent()).toBe(statsLine);
    await mirror.savedRow(0).locator('.btn-secondary').click();
    expect(await mirror.dialogCard.locator('.stats-line').textContent()).toBe(statsLine);
    expect(await mirror.dialogCard.locator('.btn').count()).toBe(0);
    const report = mirror.reports.first();
    expect(await report.locator('.quotes-only').textContent()).toBe(ru.report.quotesOnly);
    expect(await report.locator('.evidence-list details').count()).toBe(0);
    expect(await report.locator('.evidence-list li').textContent()).toBe('02.01.26 10:00 · Person B: A kept quote');
    await opened.screenshot('dialogs-purged-ru');
  });
});
