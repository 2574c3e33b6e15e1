import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { defaultAppData } from '../../document/defaults';
import { newerSchemaMessage } from '../../document/normalize';
import type { AppData } from '../../document/types';
import { textsFor } from '../../i18n/languages';
import { ROUTES } from '../../shell/routes';
import { ChromiumApp } from './app';
import { accessibilityViolations } from './axe';

const ru = textsFor('ru');
const de = textsFor('de');
const en = textsFor('en');

function storedDocument(change: (data: AppData) => AppData): string {
  return JSON.stringify(change(defaultAppData(new Date('2026-05-01T10:00:00.000Z'), 'en')));
}

describe('interface shell in Chromium (browser mode)', () => {
  let app: ChromiumApp;
  beforeAll(async () => { app = await ChromiumApp.start(); });
  afterEach(async () => { await app.closePages(); });
  afterAll(async () => { await app.close(); });

  it('first start shows the home page in the detected language with zero counts, and stores the new document', async () => {
    const { frame, home, storedDocument: stored } = await app.open({ languages: ['fr-FR', 'de-AT', 'en-US'] });
    await frame.waitUntilShown();
    expect(await frame.rootLanguage()).toBe('de');
    await expect.poll(() => home.routeButton.textContent()).toBe(de.home.startRoute);
    expect([await home.count('notes'), await home.count('items'), await home.count('reports')]).toEqual([0, 0, 0]);
    expect(await frame.badge.textContent()).toBe(de.privacyBadge.browser);
    expect(await frame.badge.getAttribute('title')).toBe(de.privacyBadge.browserTitle);
    expect(await frame.currentRoute()).toBe('home');
    await expect.poll(async () => (JSON.parse((await stored()) ?? '{}') as Partial<AppData>).settings?.language).toBe('de');
  });

  it('switches pages with the route buttons, the brand and the home buttons; aria-current follows', async () => {
    const { frame, home, page } = await app.open();
    await frame.waitUntilShown();
    const titles = { sessions: en.sessions.title, selfmap: en.selfMap.title, dialogs: en.dialogs.title,
      export: en.exportView.title, settings: en.settings.title, home: en.home.title };
    for (const route of [...ROUTES].reverse()) {
      await frame.goTo(route);
      expect(await frame.currentRoute()).toBe(route);
      expect(await page.locator('.nav-item[aria-current]').count()).toBe(1);
      expect(await frame.pageHeading.textContent()).toBe(titles[route]);
    }
    await frame.goTo('export');
    await frame.goHomeByBrand();
    expect(await frame.currentRoute()).toBe('home');
    await home.routeButton.click();
    expect(await frame.currentRoute()).toBe('sessions');
    await frame.goTo('home');
    await home.mirrorButton.click();
    expect(await frame.currentRoute()).toBe('dialogs');
  });

  it('draws a stored Russian document in Russian with its counts', async () => {
    const text = storedDocument((data) => ({
      ...data,
      settings: { ...data.settings, language: 'ru' },
      sessionEntries: [{ id: 'entry_1', sessionId: 'desires', content: 'Заметка', createdAt: data.selfMap.updatedAt, updatedAt: data.selfMap.updatedAt }],
    }));
    const { frame, home, page } = await app.open({ languages: ['en-GB'], storedDocument: text });
    await frame.waitUntilShown();
    expect(await frame.rootLanguage()).toBe('ru');
    expect(await frame.navButton('settings').locator('.nav-label').textContent()).toBe(ru.nav.settings.label);
    expect(await home.routeButton.textContent()).toBe(ru.home.continueRoute);
    expect(await home.count('notes')).toBe(1);
    expect(await home.crisisCard.locator('h3').textContent()).toBe(ru.crisis.title);
    expect(await page.title()).toBe('Nivra');
  });

  it.each([
    ['text that is not JSON', '{"version": 2, "sessions": [', /JSON/],
    ['a document from a newer version', JSON.stringify({ version: 99 }), newerSchemaMessage(99)],
  ])('shows the error screen for %s and saves nothing', async (name, text, message) => {
    const { frame, start, page, screenshot, storedDocument: stored } = await app.open({ languages: ['de-DE'], storedDocument: text });
    await start.error.waitFor();
    expect(await frame.rootLanguage()).toBe('de');
    expect(await start.errorTitle.textContent()).toBe(de.app.loadErrorTitle);
    expect(await start.errorMessage.textContent()).toMatch(message);
    expect(await start.error.textContent()).toContain(de.app.loadErrorHint);
    await page.waitForTimeout(800);
    expect(await stored()).toBe(text);
    expect(await page.locator('.app-shell').count()).toBe(0);
    await screenshot(`load-error-${name.split(' ').pop() ?? ''}`);
  });

  it("draws the brand's tile from the first paint on, before the page's script has run", async () => {
    // The script is held back for good: what shows is the entry document alone.
    const { page, screenshot } = await app.open({
      waitUntil: 'commit',
      beforeLoad: async (held) => { await held.route('**/assets/*.js', () => undefined); },
    });
    const tile = page.locator('#root .start-loading[aria-busy="true"] .brand-mark[aria-hidden="true"]');
    await tile.waitFor();
    expect(await tile.isVisible()).toBe(true);
    expect(await page.locator('#root h1').textContent()).toBe('Nivra');
    expect(await page.locator('#root [role="status"]').count()).toBe(0);
    expect(await page.locator('body').evaluate((body) => getComputedStyle(body).backgroundColor)).toBe('rgb(245, 239, 231)');
    await screenshot('loading-first-paint');
  });

  it.each([
    ['ru', ['ru-RU'], ru],
    ['de', ['de-CH', 'en'], de],
  ] as const)('while a slow host opens the document: the tile, then the words in the system language (%s), then the home page', async (name, languages, texts) => {
    const { page, start, frame, home, screenshot, releaseLoad } = await app.open({ languages, heldHost: true, storedDocument: storedDocument((data) => data) });
    await start.loading.waitFor();
    expect(await start.loading.textContent()).toBe(texts.app.loading);
    expect(await page.locator('main .start-loading .brand-mark').getAttribute('aria-hidden')).toBe('true');
    expect(await page.locator('main .start-loading h1').textContent()).toBe('Nivra');
    expect(await frame.rootLanguage()).toBe(name);
    // The words fade in once opening has taken a moment.
    await expect.poll(() => start.loading.evaluate((words) => getComputedStyle(words).opacity), { timeout: 10_000 }).toBe('1');
    expect(await accessibilityViolations(page)).toEqual([]);
    await screenshot(`loading-${name}`);
    await releaseLoad();
    await frame.waitUntilShown();
    expect(await home.routeButton.textContent()).toBe(en.home.startRoute);
  });

  it('collapses the grids and the sidebar at 1000 px and keeps three columns above', async () => {
    const narrow = await app.open({ width: 1000 });
    await narrow.frame.waitUntilShown();
    expect(await narrow.home.columnCount(narrow.home.cardGrid)).toBe(1);
    expect(await narrow.page.locator('.sidebar-inner').evaluate((e) => getComputedStyle(e).position)).toBe('static');
    expect(await narrow.page.locator('.content').evaluate((e) => getComputedStyle(e).paddingLeft)).toBe('24px');
    const wide = await app.open({ width: 1001 });
    await wide.frame.waitUntilShown();
    expect(await wide.home.columnCount(wide.home.cardGrid)).toBe(3);
    expect(await wide.page.locator('.content').evaluate((e) => getComputedStyle(e).paddingLeft)).toBe('48px');
  });

  it('selects a crisis contact whole with one click, so it can be copied at once', async () => {
    const { frame, home, page } = await app.open();
    await frame.waitUntilShown();
    await home.crisisCard.locator('.crisis-contact').nth(1).click();
    expect(await page.evaluate(() => getSelection()?.toString())).toBe('0800 111 0 111 · 0800 111 0 222');
  });

  it.each(['en', 'ru', 'de'] as const)('keeps a screenshot of the home page in %s', async (language) => {
    const { frame, screenshot, page } = await app.open({ languages: [language] });
    await frame.waitUntilShown();
    await page.evaluate(() => document.fonts.ready);
    await screenshot(`home-${language}`);
  });
});
