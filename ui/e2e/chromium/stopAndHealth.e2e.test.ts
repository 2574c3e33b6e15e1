// Stopping model work and the model's health in browser mode, where the page
// talks to the model server over HTTP (our stand-in): a stop closes the
// request's connection at once, nothing half-done is stored, and the health
// card reads every state of the server as calm lines.
import { createServer } from 'node:net';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import type { AppData } from '../../document/types';
import { textsFor, type Language } from '../../i18n/languages';
import {
  chatsAmong,
  checkGuardedReflection,
  documentFor,
  FIRST_PART_ANSWER,
  goneAfter,
  healthLinesFor,
  HUGE_NOTE,
  MODEL,
  twoPartDialog,
  unknownHealthLines,
  withSummary,
  type ServerState,
} from '../stopCase';
import type { OpenedApp } from './app';
import { useBrowserWithModel } from './browserWithModel';
import { DialogMirrorPage } from './pages/DialogMirrorPage';
import { SessionsPage } from './pages/SessionsPage';

const LANGUAGES: Language[] = ['en', 'ru', 'de'];

/** A loopback port on which nothing listens. */
function closedPort(): Promise<number> {
  return new Promise((resolve) => {
    const server = createServer().listen(0, '127.0.0.1', () => {
      const address = server.address();
      server.close(() => { resolve(typeof address === 'object' && address !== null ? address.port : 0); });
    });
  });
}

describe('stopping model work in Chromium', () => {
  const browser = useBrowserWithModel();

  async function open(data: AppData, language: Language = data.settings.language): Promise<OpenedApp> {
    const opened = await browser.app.open({ languages: [language], storedDocument: JSON.stringify(data) });
    await opened.frame.waitUntilShown();
    return opened;
  }

  /** Clicks the Stop button and returns when, by the page's clock, the click happened. */
  async function stop(page: Page, label: string, scope = 'body'): Promise<number> {
    await page.evaluate(() => {
      document.addEventListener('click', () => { (window as { stopAt?: number }).stopAt = Date.now(); }, { capture: true, once: true });
    });
    await page.locator(scope).getByRole('button', { name: label, exact: true }).click();
    return page.evaluate(() => (window as { stopAt?: number }).stopAt ?? Number.NaN);
  }

  const stored = async (opened: OpenedApp): Promise<AppData> => {
    await opened.page.waitForTimeout(400); // past the save delay
    return JSON.parse((await opened.storedDocument()) ?? '{}') as AppData;
  };

  it.each(LANGUAGES)('stops a reflection in %s: the connection closes at once and the note stays as it was', async (language) => {
    const t = textsFor(language);
    await browser.ollama.use({ name: 'hang' });
    await browser.ollama.forgetRequests();
    const opened = await open(documentFor(language, browser.ollama.endpoint));
    await opened.frame.goTo('sessions');
    const sessions = new SessionsPage(opened.page);
    await sessions.write('What I did not say that evening.');
    await sessions.reflectButton.click();
    await expect.poll(async () => chatsAmong(await browser.ollama.requests()).length).toBe(1);
    expect(await sessions.reflectButton.textContent()).toBe(t.sessions.reflecting);

    const stoppedAt = await stop(opened.page, t.common.stop, '.session-detail');
    expect(await goneAfter(browser.ollama, '/api/chat', 0, stoppedAt)).toBeLessThan(200);
    expect(await sessions.detail.locator('.stopped-line').textContent()).toBe(t.common.stopped);
    expect(await sessions.writing.inputValue()).toBe('What I did not say that evening.');
    expect(await sessions.reflectButton.textContent()).toBe(t.sessions.reflect);
    expect(await sessions.notes.count()).toBe(0);
    await opened.screenshot(`stop-reflection-${language}`);
    expect((await stored(opened)).sessionEntries).toEqual([]);
  });

  it('stops one of three running reflections; the other two answer and are stored', async () => {
    const t = textsFor('en');
    await browser.ollama.use({ name: 'slow', delayMs: 2500, reply: '{"reflection":"Answered.","selfMapItems":[]}' });
    await browser.ollama.forgetRequests();
    const opened = await open(documentFor('en', browser.ollama.endpoint));
    await opened.frame.goTo('sessions');
    const sessions = new SessionsPage(opened.page);
    for (const id of ['desires', 'fears', 'repeating_patterns']) {
      await sessions.sessionButton(id).click();
      await sessions.write(`A note for ${id}.`);
      await sessions.reflectButton.click();
    }
    await expect.poll(async () => chatsAmong(await browser.ollama.requests()).length).toBe(3);
    await sessions.sessionButton('fears').click();
    await stop(opened.page, t.common.stop, '.session-detail');
    await expect.poll(async () => (await stored(opened)).sessionEntries.map((entry) => entry.sessionId).sort(), { timeout: 10_000 })
      .toEqual(['desires', 'repeating_patterns']);
    const chats = chatsAmong(await browser.ollama.requests());
    expect(chats.filter((request) => request.goneAt !== undefined).map((request) => request.body.includes('A note for fears.'))).toEqual([true]);
    await browser.ollama.use({ name: 'normal', reply: null });
  });

  it('stops writing the route summary and keeps the summary as it was, with no offline text', async () => {
    const t = textsFor('de');
    await browser.ollama.use({ name: 'hang' });
    await browser.ollama.forgetRequests();
    const opened = await open(withSummary(documentFor('de', browser.ollama.endpoint)));
    await opened.frame.goTo('sessions');
    const card = new SessionsPage(opened.page).summaryCard;
    await card.getByRole('button', { name: t.sessions.summaryRewrite }).click();
    await expect.poll(async () => chatsAmong(await browser.ollama.requests()).length).toBe(1);
    const stoppedAt = await stop(opened.page, t.common.stop, '.route-summary');
    expect(await goneAfter(browser.ollama, '/api/chat', 0, stoppedAt)).toBeLessThan(200);
    expect(await card.locator('.stopped-line').textContent()).toBe(t.common.stopped);
    expect(await card.locator('.summary-text').textContent()).toBe('The summary as it was.');
    expect((await stored(opened)).routeSummary?.text).toBe('The summary as it was.');
  });

  it.each(LANGUAGES)('stops a dialog analysis in %s after its first part and stores nothing', async (language) => {
    const t = textsFor(language);
    await browser.ollama.use({ name: 'hang' });
    await browser.ollama.forgetRequests();
    await browser.ollama.scriptChats([{ content: FIRST_PART_ANSWER }]);
    const opened = await open(documentFor(language, browser.ollama.endpoint, { dialogs: [twoPartDialog()] }));
    await opened.frame.goTo('dialogs');
    const mirror = new DialogMirrorPage(opened.page);
    await mirror.savedRow(0).getByRole('button', { name: t.common.open }).click();
    await mirror.analyseButton.click();
    await expect.poll(() => mirror.analyseButton.textContent()).toBe(t.dialogs.analyzingPart({ part: 2, total: 2 }));
    const stoppedAt = await stop(opened.page, t.common.stop, '.preview-card');
    expect(await goneAfter(browser.ollama, '/api/chat', 1, stoppedAt)).toBeLessThan(200);
    expect(await opened.page.locator('.analysis-stopped').textContent()).toBe(t.dialogs.stoppedAfterPart({ part: 1, total: 2 }));
    expect(await mirror.analyseButton.textContent()).toBe(t.dialogs.analyze);
    await opened.screenshot(`stop-analysis-${language}`);
    expect((await stored(opened)).dialogReports).toEqual([]);
    await browser.ollama.use({ name: 'normal' });
  });

  it('reflects on the beginning of a 1 MB note, within the model\'s context, and says so', async () => {
    const t = textsFor('en');
    await browser.ollama.use({ name: 'normal', reply: '{"reflection":"A mirror of the beginning.","selfMapItems":[]}', contextLength: 131_072 });
    await browser.ollama.scriptChats([]);
    await browser.ollama.forgetRequests();
    const opened = await open(documentFor('en', browser.ollama.endpoint));
    await opened.frame.goTo('sessions');
    const sessions = new SessionsPage(opened.page);
    await sessions.write(HUGE_NOTE);
    await sessions.reflect(1);
    const kept = checkGuardedReflection(chatsAmong(await browser.ollama.requests())[0]);
    const reflection = await sessions.reflectionOf(sessions.note(0)).textContent();
    expect(reflection).toBe(`A mirror of the beginning.\n\n${t.engine.reflectedBeginning({ count: kept })}`);
    expect((await stored(opened)).sessionEntries[0]?.content).toBe(HUGE_NOTE.trim());
    await browser.ollama.use({ name: 'normal', reply: null });
  });
});

describe('the model health card in Chromium', () => {
  const browser = useBrowserWithModel();

  async function openSettings(language: Language, endpoint: string, model = MODEL) {
    const opened = await browser.app.open({ languages: [language], storedDocument: JSON.stringify(documentFor(language, endpoint, {}, model)) });
    await opened.frame.waitUntilShown();
    await opened.frame.goTo('settings');
    const card = opened.page.locator('[data-card="model-health"]');
    const lines = () => card.locator('li').allTextContents();
    return { ...opened, card, lines };
  }

  it('reads every state of the server as calm lines, refreshed on request', async () => {
    const unused = `http://127.0.0.1:${String(await closedPort())}`;
    const states: [ServerState, () => Promise<void>, string][] = [
      ['down', () => Promise.resolve(), unused],
      ['without the model', () => browser.ollama.use({ name: 'normal', loaded: [] }), browser.ollama.endpoint],
      ['model not loaded', () => browser.ollama.use({ name: 'normal', loaded: [] }), browser.ollama.endpoint],
      ['model loaded', () => browser.ollama.use({ name: 'normal', loaded: [MODEL] }), browser.ollama.endpoint],
    ];
    for (const [state, prepare, endpoint] of states) {
      await prepare();
      const model = state === 'without the model' ? 'ministral-3:8b' : MODEL;
      const { lines, card } = await openSettings('en', endpoint, model);
      await expect.poll(lines, { timeout: 15_000 }).toEqual(healthLinesFor('en', state, 'browser', model));
      expect(await card.locator('.error, [role="alert"]').count()).toBe(0);
    }
    // Loaded meanwhile: a refresh says so.
    await browser.ollama.use({ name: 'normal', loaded: [] });
    const { lines, card } = await openSettings('en', browser.ollama.endpoint);
    await expect.poll(lines).toEqual(healthLinesFor('en', 'model not loaded', 'browser'));
    await browser.ollama.use({ name: 'normal', loaded: [MODEL] });
    await card.getByRole('button', { name: textsFor('en').health.refresh }).click();
    await expect.poll(lines).toEqual(healthLinesFor('en', 'model loaded', 'browser'));
  });

  it.each(LANGUAGES)('shows a loaded model in %s', async (language) => {
    await browser.ollama.use({ name: 'normal', loaded: [MODEL] });
    const { lines, card, screenshot } = await openSettings(language, browser.ollama.endpoint);
    await expect.poll(lines).toEqual(healthLinesFor(language, 'model loaded', 'browser'));
    await card.scrollIntoViewIfNeeded();
    await screenshot(`model-health-${language}`);
  });

  it.each([
    ['of the wrong shape', 'health-odd', 5000],
    ['too large', 'health-huge', 5000],
    ['that never come', 'health-hang', 15_000],
  ])('reads answers %s as unknown, never as an error', async (_name, scenario, timeout) => {
    await browser.ollama.use({ name: scenario, loaded: [MODEL] });
    const { lines, card } = await openSettings('en', browser.ollama.endpoint);
    await expect.poll(lines, { timeout }).toEqual(unknownHealthLines('en'));
    expect(await card.locator('.error, [role="alert"]').count()).toBe(0);
    await browser.ollama.use({ name: 'normal', loaded: [] });
  });
});
