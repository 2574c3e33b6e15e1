// The main flows with the keyboard alone: Tab, Shift+Tab, Enter, Space and the
// arrow keys, from the first start to a changed setting. Every control reached
// must show its focus, and focus must land somewhere sensible when the page
// under it changes.
import type { Locator } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import type { AppData } from '../../document/types';
import { textsFor } from '../../i18n/languages';
import { ChromiumApp, type OpenedApp } from './app';
import { describeFocus, focusShows, tabTo } from './keyboard';
import { DialogMirrorPage } from './pages/DialogMirrorPage';
import { ExportScreen } from './pages/ExportScreen';
import { SelfMapPage } from './pages/SelfMapPage';
import { SessionsPage } from './pages/SessionsPage';
import { SettingsScreen } from './pages/SettingsScreen';

const en = textsFor('en');

async function stored(opened: OpenedApp): Promise<AppData> {
  return JSON.parse((await opened.storedDocument()) ?? '{}') as AppData;
}

describe('the main flows with the keyboard alone in Chromium', () => {
  let app: ChromiumApp;
  beforeAll(async () => { app = await ChromiumApp.start(); });
  afterEach(async () => { await app.closePages(); });
  afterAll(async () => { await app.close(); });

  it('start, write and reflect, Self Map, a pasted dialog and its report, export, a setting', async () => {
    const opened = await app.open({ languages: ['en-GB'] });
    const { frame, home, page } = opened;
    page.on('dialog', (dialog) => { void dialog.accept(); });
    const unseen: string[] = [];
    const reach = async (target: Locator, direction: 'forward' | 'backward' = 'forward') => {
      await tabTo(page, target, direction);
      if (!(await focusShows(page))) unseen.push(await describeFocus(page));
    };
    await frame.waitUntilShown();

    // Start: the home page's first button opens the route; its page takes focus at its heading.
    await reach(home.routeButton);
    await page.keyboard.press('Enter');
    expect(await frame.currentRoute()).toBe('sessions');
    expect(await describeFocus(page)).toBe(`h2 "${en.sessions.title}"`);

    // Write a note and reflect; take its first suggestion with Space.
    const sessions = new SessionsPage(page);
    await reach(sessions.writing);
    await page.keyboard.type('I keep saying yes when I mean no.');
    await reach(sessions.reflectButton);
    await page.keyboard.press('Enter');
    await sessions.note(0).waitFor();
    const suggestion = sessions.suggestionButtons(sessions.note(0)).first();
    await reach(suggestion);
    await page.keyboard.press('Space');
    await expect.poll(async () => (await stored(opened)).selfMap.items.length).toBe(1);

    // Self Map from the sidebar: focus stays on the navigation button.
    await reach(frame.navButton('selfmap'), 'backward');
    await page.keyboard.press('Enter');
    expect(await frame.currentRoute()).toBe('selfmap');
    expect(await describeFocus(page)).toMatch(/^button\.nav-item\.active "Self Map/);
    const selfMap = new SelfMapPage(page);
    await reach(selfMap.addCategory);
    const firstCategory = await selfMap.addCategory.inputValue();
    await page.keyboard.press('ArrowDown');
    const category = await selfMap.addCategory.inputValue();
    expect(category).not.toBe(firstCategory);
    await reach(selfMap.addText);
    await page.keyboard.type('Rest is allowed.');
    await reach(selfMap.addButton);
    await page.keyboard.press('Enter');
    await expect.poll(() => selfMap.items.count()).toBe(2);
    const texts = await selfMap.items.locator('textarea').evaluateAll((fields) => fields.map((field) => (field as HTMLTextAreaElement).value));
    const added = selfMap.item(texts.indexOf('Rest is allowed.'));
    expect(await selfMap.categoryOf(added).inputValue()).toBe(category);
    await reach(selfMap.textOf(added), texts.indexOf('Rest is allowed.') === 0 ? 'backward' : 'forward');
    await page.keyboard.press('End');
    await page.keyboard.type(' Even on Mondays.');
    await expect.poll(async () => (await stored(opened)).selfMap.items.map((item) => item.text)).toContain('Rest is allowed. Even on Mondays.');

    // Delete the item after the question: focus stays on the page, on the control nearest the card's place.
    await reach(selfMap.deleteButtonOf(added));
    await page.keyboard.press('Enter');
    await expect.poll(() => selfMap.items.count()).toBe(1);
    expect(await selfMap.root.evaluate((root) => root.contains(document.activeElement))).toBe(true);
    expect(await focusShows(page)).toBe(true);

    // A pasted dialog: parse, say who I am with the arrow keys, analyse, open a cited message.
    await reach(frame.navButton('dialogs'), 'backward');
    await page.keyboard.press('Enter');
    const mirror = new DialogMirrorPage(page);
    await reach(mirror.pasteField);
    await page.keyboard.type('Anna: I waited all evening.\nBen: I am sorry, work ran late.\nAnna: Thank you for saying so.');
    await reach(mirror.parseButton);
    await page.keyboard.press('Enter');
    await mirror.preview.waitFor();
    await reach(mirror.participantChoice);
    await page.keyboard.press('ArrowDown');
    await reach(mirror.analyseButton);
    await page.keyboard.press('Enter');
    await mirror.reports.first().waitFor();
    const disclosure = mirror.firstDisclosure;
    await reach(disclosure.locator('summary'));
    await page.keyboard.press('Enter');
    expect(await disclosure.evaluate((element) => (element as HTMLDetailsElement).open)).toBe(true);

    // Export a backup.
    await reach(frame.navButton('export'), 'backward');
    await page.keyboard.press('Enter');
    const exportScreen = new ExportScreen(page);
    await reach(exportScreen.backupButton);
    const download = page.waitForEvent('download');
    await page.keyboard.press('Enter');
    expect((await download).suggestedFilename()).toMatch(/\.json$/);

    // Change the language: the radio group is one Tab stop, the arrows choose.
    await reach(frame.navButton('settings'), 'backward');
    await page.keyboard.press('Enter');
    const settings = new SettingsScreen(page);
    await reach(settings.languageButton('en'));
    await page.keyboard.press('ArrowRight');
    await expect.poll(() => frame.rootLanguage()).toBe('ru');
    expect(await describeFocus(page)).toBe(`button.btn.btn-primary.btn-sm "${textsFor('ru').languageName}"`);
    await page.keyboard.press('Tab');
    expect(await settings.languageButton('de').evaluate((element) => element === document.activeElement)).toBe(false);
    await expect.poll(async () => (await stored(opened)).settings.language).toBe('ru');

    expect(unseen).toEqual([]);
  });
});
