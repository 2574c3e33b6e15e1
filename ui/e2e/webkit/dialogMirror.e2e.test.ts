// The Dialog Mirror in the real desktop window: real exports chosen through
// the file input, a two-part analysis through the host's ollama_chat against
// the fake server, evidence, a suggestion, delete, the offline fallback and a
// purged dialog, with the document read back from the encrypted store.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { redactionLine } from '../../dialogs/screen/screenLogic';
import type { AppData } from '../../document/types';
import { textsFor } from '../../i18n/languages';
import { documentWith, expectedImport, HOSTILE, longDialogText, purgedDocument, TELEGRAM_EXPORT, twoPartScript, WHATSAPP_EXPORT } from '../dialogMirrorCase';
import { FakeOllama } from '../fake-ollama';
import { NivraSession } from './webdriver';
import { eventually } from '../eventually';

const screenshotDir = join(import.meta.dirname, '../../../artifacts/screenshots');
let session: NivraSession | undefined;
let ollama: FakeOllama;

beforeAll(async () => { ollama = await FakeOllama.start(); });
afterAll(async () => { await ollama.close(); });
afterEach(async () => {
  await session?.close();
  session = undefined;
});

/** A window on the Dialog Mirror whose store holds the given document. */
async function openMirror(storedDocument: string): Promise<NivraSession> {
  const opened = await NivraSession.start();
  session = opened;
  await opened.settleToEmptyStore();
  const saved = await opened.invoke('save_data', { json: storedDocument });
  if (!saved.ok) throw new Error(saved.error);
  await opened.navigate(await opened.url());
  await opened.waitFor('.app-shell');
  await opened.click(await opened.find('.nav-item[data-route="dialogs"]'));
  await opened.waitFor('.dialogs-page');
  // Every confirmation is answered yes.
  await opened.execute('window.confirm = () => true;');
  return opened;
}

async function text(opened: NivraSession, css: string): Promise<string | null> {
  return (await opened.execute('return document.querySelector(arguments[0])?.textContent ?? null;', css)) as string | null;
}

async function until(opened: NivraSession, css: string, expected: string, timeoutMs = 10_000): Promise<void> {
  let shown: string | null = null;
  await eventually(async () => (shown = await text(opened, css)) === expected, `${css} to show ${JSON.stringify(expected)}`, { timeoutMs })
    .catch((error: unknown) => { throw new Error(`${css} shows ${JSON.stringify(shown)}, not ${JSON.stringify(expected)}`, { cause: error }); });
}

async function storedData(opened: NivraSession): Promise<AppData> {
  await opened.settleSaves();
  const loaded = await opened.invoke('load_data', {});
  return JSON.parse(String(loaded.value)) as AppData;
}

async function screenshot(opened: NivraSession, name: string): Promise<void> {
  await opened.afterTwoFrames();
  mkdirSync(screenshotDir, { recursive: true });
  writeFileSync(join(screenshotDir, `${name}.png`), await opened.screenshot());
}

describe('the Dialog Mirror in the desktop window', () => {
  it('previews a real WhatsApp and a real Telegram export chosen through the file input', async () => {
    const en = textsFor('en');
    const opened = await openMirror(documentWith('en'));
    for (const [path, title] of [[WHATSAPP_EXPORT, 'ios_de-date_2024_chat'], [TELEGRAM_EXPORT, 'result']] as const) {
      await opened.sendKeys(await opened.find('.import-card input[type="file"]'), path);
      await until(opened, '.import-card .btn-primary', en.dialogs.parse);
      await eventually(async () => (await opened.execute('return document.querySelector(".import-card input[name=title]").value;')) === title,
        `the title to become ${title}`);
      await opened.click(await opened.find('.import-card .btn-primary'));
      const expected = expectedImport(path, title);
      await until(opened, '.preview-card .preview-stats',
        `${en.dialogs.stats({ messages: expected.parsedMessages.length, participants: expected.participants.length })} · ${en.dialogs.parserLabel({ parser: expected.sourceType })}`);
      expect(await text(opened, '.preview-card .redaction-line')).toBe(redactionLine(expected, en));
    }
    await screenshot(opened, 'desktop-dialogs-preview-en');
    expect((await storedData(opened)).dialogs).toEqual([]);
  });

  it('analyses two parts through the host, opens evidence, adds a suggestion and deletes the dialog', async () => {
    const de = textsFor('de');
    const opened = await openMirror(documentWith('de', { provider: 'ollama', ollamaEndpoint: ollama.endpoint, ollamaModel: 'llama3.2:3b' }));
    await opened.execute(`
      const area = document.querySelector('.import-card textarea');
      Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set.call(area, arguments[0]);
      area.dispatchEvent(new Event('input', { bubbles: true }));`, longDialogText());
    await opened.click(await opened.find('.import-card .btn-primary'));
    await opened.waitFor('.preview-card');
    await opened.click(await opened.find('.preview-card select option[value="p_anna"]'));
    await ollama.scriptChats(twoPartScript(1500));
    await opened.click(await opened.find('.preview-card .analyse-button'));
    await until(opened, '.preview-card .analyse-button', de.dialogs.analyzingPart({ part: 1, total: 2 }));
    await until(opened, '.preview-card .analyse-button', de.dialogs.analyzingPart({ part: 2, total: 2 }));
    await opened.waitFor('.report-card');
    expect(await text(opened, '.report-card h3')).toBe('Dialog Mirror · Uploaded dialog'.replace('Uploaded dialog', de.dialogs.defaultTitle));
    expect(await opened.execute('return window.__owned === undefined && document.querySelector(".report-card img, .report-card script") === null;')).toBe(true);

    await opened.click(await opened.find('.report-card .evidence-list details summary'));
    expect(await text(opened, '.report-card .evidence-list details[open] .evidence-context li.cited')).toBe(`Person A: ${HOSTILE}`);
    expect(await opened.execute('return document.querySelectorAll(".report-card .evidence-list details[open] .evidence-context li").length;')).toBe(5);
    await screenshot(opened, 'desktop-dialogs-report-de');

    await opened.click(await opened.find('.report-card .suggestion-row .btn'));
    await until(opened, '.report-card .suggestion-row .btn', de.sessions.added);
    await opened.click(await opened.find('.saved-dialogs .btn-danger'));
    await until(opened, '.dialogs-page .empty-card h3', de.dialogs.emptyTitle);
    const data = await storedData(opened);
    expect([data.dialogs.length, data.dialogReports.length, data.selfMap.items.map((item) => item.text)]).toEqual([0, 0, ['Rest matters']]);
  });

  it('gives the offline report with its notice when the model server is stopped', async () => {
    const en = textsFor('en');
    const stopped = await FakeOllama.start();
    const endpoint = stopped.endpoint;
    await stopped.close();
    const opened = await openMirror(documentWith('en', { provider: 'ollama', ollamaEndpoint: endpoint }));
    await opened.execute(`
      const area = document.querySelector('.import-card textarea');
      Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set.call(area, 'Anna: I am sorry\\nBen: You never call');
      area.dispatchEvent(new Event('input', { bubbles: true }));`);
    await opened.click(await opened.find('.import-card .btn-primary'));
    await opened.click(await opened.find('.preview-card select option[value="p_anna"]'));
    await opened.click(await opened.find('.preview-card .analyse-button'));
    await opened.waitFor('.report-card', 20_000);
    expect(await text(opened, '.report-card .eyebrow')).toContain(en.report.sourceHeuristic);
    expect(await text(opened, '.report-card')).toContain(en.engine.offlineReport({ error: '' }).trim());
  });

  it('shows a purged dialog from its report quotes alone', async () => {
    const ru = textsFor('ru');
    const opened = await openMirror(purgedDocument('ru'));
    await opened.click(await opened.find('.saved-dialogs .btn-secondary'));
    expect(await opened.execute('return document.querySelectorAll(".dialog-card .btn").length;')).toBe(0);
    expect(await text(opened, '.report-card .quotes-only')).toBe(ru.report.quotesOnly);
    expect(await text(opened, '.report-card .evidence-list li')).toBe('02.01.26 10:00 · Person B: A kept quote');
    await screenshot(opened, 'desktop-dialogs-purged-ru');
  });
});
