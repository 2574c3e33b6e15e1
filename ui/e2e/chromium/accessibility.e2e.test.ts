// axe-core on every screen and state the flows reach, in English and Russian:
// the start screens, each page empty and in use, previews, reports, result
// lines, the save-error banner. Each state's violations are gathered, so one
// run names every failing state at once.
import type { Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { defaultAppData } from '../../document/defaults';
import type { AppData, SessionEntry } from '../../document/types';
import { textsFor, type Language } from '../../i18n/languages';
import { documentWith } from '../dialogMirrorCase';
import { ChromiumApp } from './app';
import { accessibilityViolations } from './axe';
import { DialogMirrorPage } from './pages/DialogMirrorPage';
import { ExportScreen } from './pages/ExportScreen';
import { SelfMapPage } from './pages/SelfMapPage';
import { SessionsPage } from './pages/SessionsPage';
import { SettingsScreen } from './pages/SettingsScreen';

const PASTED_DIALOG = ['Anna: I waited all evening.', 'Ben: I am sorry, work ran late.', 'Anna: Thank you for saying so.', 'Ben: Shall we talk tomorrow?'].join('\n');

/** Every note of the route written, so all seven sessions can be marked done. */
function routeWithNotes(language: Language): string {
  const data = defaultAppData(new Date('2026-05-01T10:00:00.000Z'), language);
  const note = (sessionId: string): SessionEntry => ({ id: `entry_${sessionId}`, sessionId, content: `Note of ${sessionId}`, createdAt: data.selfMap.updatedAt, updatedAt: data.selfMap.updatedAt });
  return JSON.stringify({ ...data, sessionEntries: data.sessions.map((session) => note(session.id)) } satisfies AppData);
}

class Audit {
  readonly found: Record<string, string[]> = {};
  constructor(private readonly page: Page) {}

  async check(state: string): Promise<void> {
    const violations = await accessibilityViolations(this.page);
    if (violations.length > 0) this.found[state] = violations;
  }
}

describe.each(['en', 'ru', 'de'] as const)('accessibility of every screen in Chromium (%s)', (language) => {
  const t = textsFor(language);
  let app: ChromiumApp;
  beforeAll(async () => { app = await ChromiumApp.start(); });
  afterEach(async () => { await app.closePages(); });
  afterAll(async () => { await app.close(); });

  it('the load error screen', async () => {
    const { page, start } = await app.open({ languages: [language], storedDocument: '{"schemaVersion": 99' });
    await start.error.waitFor();
    expect(await accessibilityViolations(page)).toEqual([]);
  });

  it('home, the route with a reflection, the Self Map in use, the Dialog Mirror, export, settings and the save-error banner', async () => {
    const opened = await app.open({ languages: [language], storedDocument: documentWith(language) });
    const { frame, page } = opened;
    const audit = new Audit(page);
    page.on('dialog', (dialog) => { void dialog.accept(); });
    await frame.waitUntilShown();
    await audit.check('home, empty');

    await frame.goTo('sessions');
    const sessions = new SessionsPage(page);
    await audit.check('sessions, first session');
    await sessions.sessionButton('repeating_patterns').click();
    await sessions.write('A note about a pattern that repeats.');
    await sessions.reflect(1);
    await audit.check('sessions, a note with its reflection');
    await sessions.suggestionButtons(sessions.note(0)).first().click();
    await sessions.completion.getByRole('button', { name: t.sessions.markDone }).click();
    await audit.check('sessions, suggestion added and session done');

    await frame.goTo('selfmap');
    const selfMap = new SelfMapPage(page);
    await selfMap.add('desire', 'Calm mornings matter to me.');
    await selfMap.add('desire', 'Calm mornings matter to me.');
    await selfMap.duplicateNotice.waitFor();
    await selfMap.textOf(selfMap.item(0)).fill('Calm mornings matter a lot to me.');
    await audit.check('Self Map, items, a duplicate and an edit');
    await selfMap.filterButtons.nth(1).click();
    await audit.check('Self Map, filtered');

    await frame.goTo('dialogs');
    const mirror = new DialogMirrorPage(page);
    await audit.check('Dialog Mirror, empty');
    await mirror.chooseFileContent('empty.txt', '');
    await mirror.importError.waitFor();
    await audit.check('Dialog Mirror, import error');
    await mirror.titleField.fill('Anna and Ben');
    await mirror.pasteField.fill(PASTED_DIALOG);
    await mirror.parseButton.click();
    await mirror.preview.waitFor();
    await mirror.participantChoice.selectOption({ index: 1 });
    await audit.check('Dialog Mirror, preview');
    await mirror.analyseButton.click();
    await mirror.reports.first().waitFor();
    await mirror.firstDisclosure.locator('summary').click();
    await audit.check('Dialog Mirror, saved dialog and its report');

    await frame.goTo('export');
    const exportScreen = new ExportScreen(page);
    await audit.check('export');
    await exportScreen.restore({ name: 'not-a-backup.json', buffer: Buffer.from('{"hello": 1}') });
    await audit.check('export, a refused restore');

    await frame.goTo('settings');
    const settings = new SettingsScreen(page);
    await settings.provider.selectOption('ollama');
    await settings.endpoint.fill('http://127.0.0.1:9');
    await settings.checkButton.click();
    await settings.modelLine.waitFor();
    await audit.check('settings, local model unreachable');
    const unreachable = await settings.modelLine.textContent();
    await settings.endpoint.fill('http://example.com');
    await settings.checkButton.click();
    await expect.poll(() => settings.modelLine.textContent()).not.toBe(unreachable);
    await audit.check('settings, a refused endpoint');

    await frame.goTo('home');
    await audit.check('home, in use');

    await page.evaluate(() => {
      Storage.prototype.setItem = () => { throw new DOMException('The quota has been exceeded.', 'QuotaExceededError'); };
    });
    await frame.goTo('settings');
    await settings.switchBox(0).click();
    await frame.saveErrorBanner.waitFor();
    await audit.check('settings, save-error banner');

    expect(audit.found).toEqual({});
  });

  it('the route complete with its summary', async () => {
    const { frame, page } = await app.open({ languages: [language], storedDocument: routeWithNotes(language) });
    const sessions = new SessionsPage(page);
    await frame.waitUntilShown();
    await frame.goTo('sessions');
    for (let index = 0; index < 7; index += 1) {
      await sessions.completion.getByRole('button', { name: t.sessions.markDone }).click();
      if (index < 6) await sessions.completion.locator('.btn-primary').click();
    }
    await sessions.summaryCard.getByRole('button', { name: t.sessions.summaryWrite }).click();
    await sessions.summaryCard.getByRole('button', { name: t.sessions.summaryRewrite }).waitFor();
    expect(await accessibilityViolations(page)).toEqual([]);
  });
});
