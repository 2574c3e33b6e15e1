// Stopping model work and the model's health in the real window, where the
// page reaches the model server only through the host's commands: a stop
// reaches the host (ollama_cancel), which closes the request's connection at
// once; nothing half-done is stored; the health card reads every state of the
// server as calm lines.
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
  type ServerState,
} from '../stopCase';
import { clickInWindow, mainWindow } from './desktop';
import { freePort } from './webdriver';
import { windowAndModelPerTest } from './windowWithModel';

const LANGUAGES: Language[] = ['en', 'ru', 'de'];

const nivra = windowAndModelPerTest();

/** Notes, by the page's clock, when the next click arrives. */
const noteNextClick = `document.addEventListener('click', () => { window.stopAt = Date.now(); }, { capture: true, once: true });`;

/** The centre of the button under `scope` whose text is `text`, in the window's pixels, brought into view. */
async function buttonCentre(scope: string, text: string): Promise<{ x: number; y: number }> {
  return (await nivra.session.execute(
    `const [scope, text] = arguments;
     const button = [...document.querySelectorAll(scope + ' button')].find((b) => b.textContent === text);
     button.scrollIntoView({ block: 'center' });
     const box = button.getBoundingClientRect();
     return { x: box.left + box.width / 2, y: box.top + box.height / 2 };`,
    scope, text,
  )) as { x: number; y: number };
}

/** Presses Stop with the X pointer, as a person does; returns when, by the page's clock, it was pressed. */
async function pressStop(scope: string, label: string): Promise<number> {
  const { x, y } = await buttonCentre(scope, label);
  await nivra.session.afterTwoFrames();
  await nivra.session.execute(noteNextClick);
  const shown = mainWindow();
  if (shown === undefined) throw new Error('no Nivra window on the display');
  clickInWindow(shown, x, y);
  await nivra.pages.until(async () => (await nivra.session.execute('return window.stopAt ?? null')) !== null, 'the click on Stop');
  return (await nivra.session.execute('return window.stopAt')) as number;
}

async function stored(): Promise<AppData> {
  return nivra.pages.stored();
}

describe('stopping model work in the desktop window', () => {
  it.each(LANGUAGES)('stops a reflection in %s with a real click: the host closes the connection at once and the note stays', async (language) => {
    const t = textsFor(language);
    await nivra.ollama.use({ name: 'hang' });
    await nivra.ollama.forgetRequests();
    await nivra.pages.openOn(documentFor(language, nivra.ollama.endpoint));
    await nivra.pages.goTo('sessions');
    await nivra.pages.type('.session-detail textarea', 'What I did not say that evening.');
    await nivra.pages.clickButton('.session-detail', t.sessions.reflect);
    await expect.poll(async () => chatsAmong(await nivra.ollama.requests()).length, { timeout: 10_000 }).toBe(1);
    await nivra.session.saveScreenshot(`desktop-reflecting-${language}`);

    const stoppedAt = await pressStop('.session-detail', t.common.stop);
    const closedAfter = await goneAfter(nivra.ollama, '/api/chat', 0, stoppedAt);
    console.log(`desktop window, ${language}: Stop pressed → connection closed at the server after ${String(closedAfter)} ms`);
    expect(closedAfter).toBeLessThan(200);
    expect(await nivra.pages.text('.session-detail .stopped-line')).toBe(t.common.stopped);
    expect(await nivra.pages.text('.session-detail textarea')).toBe('What I did not say that evening.');
    expect(await nivra.pages.count('.note-card')).toBe(0);
    await nivra.session.saveScreenshot(`desktop-stop-reflection-${language}`);
    expect((await stored()).sessionEntries).toEqual([]);
  });

  it('through the host commands: stops one of three chats, the others answer; a late stop and bad ids change nothing', async () => {
    await nivra.ollama.use({ name: 'slow', delayMs: 2000 });
    await nivra.ollama.forgetRequests();
    await nivra.session.waitFor('.app-shell');
    const answers = (await nivra.session.executeAsync(`
      const [endpoint, done] = arguments;
      const host = window.__nivraHost;
      const text = (call) => call.then((value) => value, (error) => 'failed: ' + error.message);
      const chat = (id) => text(host.invoke('ollama_chat', {
        endpoint, model: 'm', messages: [{ role: 'user', content: 'chat ' + id }], request_id: id }));
      const chats = ['one', 'two', 'three'].map(chat);
      setTimeout(async () => {
        const stopped = await text(host.invoke('ollama_cancel', { request_id: 'two' }));
        const results = await Promise.all(chats);
        const late = await text(host.invoke('ollama_cancel', { request_id: 'one' }));
        const bad = await text(host.invoke('ollama_cancel', { request_id: 'two; rm -rf' }));
        done({ stopped, results, late, bad });
      }, 500);
    `, nivra.ollama.endpoint)) as { stopped: unknown; results: unknown[]; late: unknown; bad: unknown };
    expect(answers).toEqual({
      stopped: true,
      results: ['Echo: chat one', { stopped: true }, 'Echo: chat three'],
      late: false,
      bad: 'failed: Command ollama_cancel needs its argument request_id as a request id (1 to 64 letters, digits, hyphens or underscores).',
    });
    const gone = chatsAmong(await nivra.ollama.requests()).filter((request) => request.goneAt !== undefined);
    expect(gone.map((request) => request.body.includes('chat two'))).toEqual([true]);
    await nivra.ollama.use({ name: 'normal' });
  });

  it('stops a dialog analysis after its first part and stores nothing', async () => {
    const t = textsFor('ru');
    await nivra.ollama.use({ name: 'hang' });
    await nivra.ollama.forgetRequests();
    await nivra.ollama.scriptChats([{ content: FIRST_PART_ANSWER }]);
    await nivra.pages.openOn(documentFor('ru', nivra.ollama.endpoint, { dialogs: [twoPartDialog()] }));
    await nivra.pages.goTo('dialogs');
    await nivra.pages.clickButton('.saved-dialogs', t.common.open);
    await nivra.pages.click('.preview-card .analyse-button');
    await nivra.pages.until(async () => (await nivra.pages.text('.preview-card .analyse-button')) === t.dialogs.analyzingPart({ part: 2, total: 2 }), 'the second part');
    const stoppedAt = await pressStop('.preview-card', t.common.stop);
    expect(await goneAfter(nivra.ollama, '/api/chat', 1, stoppedAt)).toBeLessThan(200);
    expect(await nivra.pages.text('.analysis-stopped')).toBe(t.dialogs.stoppedAfterPart({ part: 1, total: 2 }));
    await nivra.session.saveScreenshot('desktop-stop-analysis-ru');
    expect((await stored()).dialogReports).toEqual([]);
    await nivra.ollama.use({ name: 'normal' });
  });

  it('stops a model download, and started again it resumes from the server\'s offset; the bar never goes back', async () => {
    const t = textsFor('en');
    await nivra.ollama.use({ name: 'pull-resume', intervalMs: 200 });
    await nivra.ollama.forgetRequests();
    await nivra.pages.openOn(documentFor('en', nivra.ollama.endpoint, {}, 'ministral-3:8b'));
    await nivra.pages.goTo('settings');
    await nivra.pages.click('[data-card="provider"] .model-status .btn-secondary');
    await nivra.pages.until(async () => (await nivra.pages.text('[data-card="provider"] .model-status [role="status"] p')) === t.modelStatus.missing({ model: 'ministral-3:8b' }), 'the check');
    // Every value the bar shows, from now on.
    await nivra.session.execute(`
      window.barValues = [];
      new MutationObserver(() => {
        const bar = document.querySelector('[data-card="provider"] progress');
        if (bar && bar.hasAttribute('value')) window.barValues.push(Number(bar.value));
      }).observe(document.body, { subtree: true, childList: true, attributes: true });`);
    await nivra.pages.clickButton('[data-card="provider"] .model-status', t.modelStatus.download({ model: 'ministral-3:8b' }));
    await nivra.pages.until(async () => Number(await nivra.session.execute('return document.querySelector(\'[data-card="provider"] progress\')?.value ?? 0')) >= 20, 'a fifth of the download');
    await nivra.session.saveScreenshot('desktop-download-running-en');

    const stoppedAt = await pressStop('[data-card="provider"] .model-status', t.common.stop);
    expect(await goneAfter(nivra.ollama, '/api/pull', 0, stoppedAt)).toBeLessThan(200);
    expect(await nivra.pages.text('[data-card="provider"] .model-status [role="status"] p')).toBe(t.modelStatus.stopped);
    await nivra.session.saveScreenshot('desktop-download-stopped-en');

    await nivra.pages.clickButton('[data-card="provider"] .model-status', t.modelStatus.download({ model: 'ministral-3:8b' }));
    await nivra.pages.until(async () => (await nivra.pages.text('[data-card="provider"] .model-status [role="status"] p')) === t.modelStatus.installed({ model: 'ministral-3:8b' }), 'the finished download', 30_000);
    const pulls = (await nivra.ollama.requests()).filter((request) => request.path === '/api/pull');
    expect(pulls).toHaveLength(2);
    expect(pulls[0]?.resumedFrom).toEqual([0, 0]);
    expect((pulls[1]?.resumedFrom ?? []).reduce((sum, bytes) => sum + bytes, 0)).toBeGreaterThan(0);
    const values = (await nivra.session.execute('return window.barValues')) as number[];
    expect(values.length).toBeGreaterThan(10);
    expect(values).toEqual([...values].sort((a, b) => a - b));
    await nivra.ollama.use({ name: 'normal' });
  });

  it('reflects on the beginning of a 1 MB note, within the model\'s context, and says so', async () => {
    const t = textsFor('de');
    await nivra.ollama.use({ name: 'normal', reply: '{"reflection":"Ein Spiegel des Anfangs.","selfMapItems":[]}', contextLength: 131_072 });
    await nivra.ollama.scriptChats([]);
    await nivra.ollama.forgetRequests();
    await nivra.pages.openOn(documentFor('de', nivra.ollama.endpoint));
    await nivra.pages.goTo('sessions');
    // A megabyte is pasted, not typed.
    await nivra.session.execute(`
      const area = document.querySelector('.session-detail textarea');
      Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set.call(area, arguments[0]);
      area.dispatchEvent(new Event('input', { bubbles: true }));`, HUGE_NOTE);
    await nivra.pages.clickButton('.session-detail', t.sessions.reflect);
    await nivra.pages.until(async () => (await nivra.pages.count('.note-card')) === 1, 'the stored note', 30_000);
    const kept = checkGuardedReflection(chatsAmong(await nivra.ollama.requests())[0]);
    expect(await nivra.pages.text('.note-card .reflection p')).toBe(`Ein Spiegel des Anfangs.\n\n${t.engine.reflectedBeginning({ count: kept })}`);
    await nivra.session.execute('document.querySelector(".note-card .reflection").scrollIntoView({ block: "center" })');
    await nivra.session.saveScreenshot('desktop-reflected-beginning-de');
    expect((await stored()).sessionEntries[0]?.content).toBe(HUGE_NOTE.trim());
    await nivra.ollama.use({ name: 'normal', reply: null });
  });
});

describe('the model health card in the desktop window', () => {
  const lines = () => nivra.pages.texts('[data-card="model-health"] li');

  async function openSettings(language: Language, endpoint: string, model = MODEL): Promise<void> {
    await nivra.pages.openOn(documentFor(language, endpoint, {}, model));
    await nivra.pages.goTo('settings');
  }

  it('reads every state of the server as calm lines, refreshed on request', async () => {
    const states: [ServerState, string[], string][] = [
      ['down', [], `http://127.0.0.1:${String(await freePort())}`],
      ['without the model', [], nivra.ollama.endpoint],
      ['model not loaded', [], nivra.ollama.endpoint],
      ['model loaded', [MODEL], nivra.ollama.endpoint],
    ];
    for (const [state, loaded, endpoint] of states) {
      await nivra.ollama.use({ name: 'normal', loaded });
      const model = state === 'without the model' ? 'ministral-3:8b' : MODEL;
      await openSettings('en', endpoint, model);
      let seen: string[] = [];
      await nivra.pages.until(async () => {
        seen = await lines();
        return JSON.stringify(seen) === JSON.stringify(healthLinesFor('en', state, 'desktop', model));
      }, `the lines of a server ${state}`, 15_000).catch((error: unknown) => {
        throw new Error(`${String(error)}; the card showed ${JSON.stringify(seen)}`);
      });
      expect(await nivra.pages.count('[data-card="model-health"] .error, [data-card="model-health"] [role="alert"]')).toBe(0);
    }
    await nivra.ollama.use({ name: 'normal', loaded: [] });
    await nivra.pages.clickButton('[data-card="model-health"]', textsFor('en').health.refresh);
    await nivra.pages.until(async () => JSON.stringify(await lines()) === JSON.stringify(healthLinesFor('en', 'model not loaded', 'desktop')), 'the refreshed lines');
  });

  it.each(LANGUAGES)('shows a loaded model in %s', async (language) => {
    await nivra.ollama.use({ name: 'normal', loaded: [MODEL] });
    await openSettings(language, nivra.ollama.endpoint);
    await nivra.pages.until(async () => JSON.stringify(await lines()) === JSON.stringify(healthLinesFor(language, 'model loaded', 'desktop')), 'the lines');
    await nivra.session.execute('document.querySelector(\'[data-card="model-health"]\').scrollIntoView({ block: "center" })');
    await nivra.session.saveScreenshot(`desktop-model-health-${language}`);
  });

  it.each([
    ['of the wrong shape', 'health-odd', 5000],
    ['too large', 'health-huge', 5000],
    ['that never come', 'health-hang', 15_000],
  ])('reads answers %s as unknown, never as an error', async (_name, scenario, timeout) => {
    await nivra.ollama.use({ name: scenario, loaded: [MODEL] });
    await openSettings('en', nivra.ollama.endpoint);
    await nivra.pages.until(async () => JSON.stringify(await lines()) === JSON.stringify(unknownHealthLines('en')), 'unknown lines', timeout);
    expect(await nivra.pages.count('[data-card="model-health"] .error, [data-card="model-health"] [role="alert"]')).toBe(0);
    await nivra.ollama.use({ name: 'normal', loaded: [] });
  });
});
