// Search in headless Chromium, in English, Russian and German: Ctrl+K and "/"
// reach the field, one letter asks for more, results come grouped by kind
// with the folded words marked as text, and each result opens its exact item
// (far down a long list) focused and in view, by keyboard alone. The index
// follows an edit and a new item, finds nothing after "Delete everything",
// and nothing of a search reaches local storage.
import { join } from 'node:path';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { textsFor, type Language } from '../../i18n/languages';
import { PWNED_FLAG } from '../hostileTexts';
import { SEARCH_CASES, searchDocument, TARGET } from '../searchCase';
import { ChromiumApp, SCREENSHOT_DIR } from './app';
import { accessibilityViolations } from './axe';
import { SearchPanel } from './pages/SearchPanel';
import { SettingsScreen } from './pages/SettingsScreen';

describe.each(['en', 'ru', 'de'] as const)('search in Chromium (%s)', (language: Language) => {
  const t = textsFor(language);
  const words = SEARCH_CASES[language];
  let app: ChromiumApp;
  beforeAll(async () => { app = await ChromiumApp.start(); });
  afterEach(async () => { await app.closePages(); });
  afterAll(async () => { await app.close(); });

  async function open() {
    const opened = await app.open({ width: 1240, height: 860, storedDocument: JSON.stringify(searchDocument(language)) });
    await opened.frame.waitUntilShown();
    return { ...opened, search: new SearchPanel(opened.page) };
  }

  it('finds every kind from a folded query, marks the words as text, and is clean for axe', async () => {
    const { page, search } = await open();
    // The words were read in a worker.
    await expect.poll(() => page.evaluate('window.__nivraSearch.building === false && window.__nivraSearch.figures.away')).toBe(true);
    await page.keyboard.press('Control+k');
    expect(await search.field.evaluate((field) => field === document.activeElement)).toBe(true);
    await page.keyboard.type(words.query.slice(0, 1));
    await expect.poll(() => search.status.textContent()).toBe(t.search.typeMore);
    await page.keyboard.type(words.query.slice(1));
    await expect.poll(() => search.kinds()).toEqual(['note', 'reflection', 'selfmap', 'message', 'finding']);
    expect(await search.group('selfmap').locator('h3').textContent()).toBe(`${t.search.kinds.selfmap} · ${t.search.found({ count: 2 })}`);
    expect(await search.resultsOf('note').first().textContent()).toContain(words.note.replace(/\s+/g, ' '));
    const marked = await search.markedWords();
    expect(marked.length).toBeGreaterThanOrEqual(6);
    expect(marked.every((word) => word.toLowerCase().startsWith(words.marked.toLowerCase().slice(0, 4)))).toBe(true);
    // The hostile item's markup is shown as its text; nothing of it became an element or ran.
    expect(await search.resultsOf('selfmap').nth(1).textContent()).toContain('<b data-hostile>bold</b>');
    expect(await page.locator('[data-hostile]').count()).toBe(0);
    expect(await page.evaluate((flag) => flag in window, PWNED_FLAG)).toBe(false);
    expect(await page.locator('.route-page').isHidden()).toBe(true);
    expect(await accessibilityViolations(page)).toEqual([]);
    await page.screenshot({ path: join(SCREENSHOT_DIR, `search-results-${language}.png`) });
    // The search is nowhere in the browser's storage.
    const stored = await page.evaluate(() =>
      [localStorage, sessionStorage].flatMap((storage) => Object.keys(storage).map((key) => `${key}=${storage.getItem(key) ?? ''}`)).join('\n'));
    expect(stored).not.toContain(words.query);

    // Nothing found: said plainly.
    await search.field.fill('zzqx');
    await expect.poll(() => search.status.textContent()).toBe(t.search.nothingFound);
    // Escape brings the page back, and Escape again empties the field.
    await search.field.press('Escape');
    expect(await page.locator('#search-results').count()).toBe(0);
    await search.field.press('Escape');
    expect(await search.field.inputValue()).toBe('');
  });

  it.each([
    ['note', { attribute: 'data-note-part', value: 'note' }, 'sessions'],
    ['reflection', { attribute: 'data-note-part', value: 'reflection' }, 'sessions'],
    ['selfmap', { attribute: 'data-item', value: TARGET.itemId }, 'selfmap'],
    ['message', { attribute: 'data-message-id', value: TARGET.messageId }, 'dialogs'],
    ['finding', { attribute: 'data-finding-id', value: TARGET.findingId }, 'dialogs'],
  ] as const)('opens the %s result by keyboard alone: its exact item, focused and in view', async (kind, expected, route) => {
    const { page, frame, search } = await open();
    // "/" from outside a text field reaches the field.
    await page.locator('body').click({ position: { x: 900, y: 20 } });
    await page.keyboard.press('/');
    await page.keyboard.type(words.query);
    await search.group(kind).waitFor();
    await search.openByKeyboard(kind);
    await expect.poll(() => frame.currentRoute()).toBe(route);
    await expect.poll(() => search.focusedItem()).toEqual({ ...expected, inView: true });
    if (kind === 'note' || kind === 'reflection') {
      expect(await page.locator(`.note-card[data-entry="${TARGET.entryId}"]`).count()).toBe(1);
    }
    if (kind === 'message') {
      const cited = page.locator('.message-context li[aria-current="true"]');
      expect(await cited.getAttribute('value')).toBe(String(TARGET.messagePosition));
      expect(await cited.textContent()).toContain(words.message);
    }
    if (kind === 'note' || kind === 'selfmap' || kind === 'message') {
      await page.screenshot({ path: join(SCREENSHOT_DIR, `search-opened-${kind}-${language}.png`) });
    }
    expect(await accessibilityViolations(page)).toEqual([]);
  });

  it('follows an edit and a new item, and finds nothing after "Delete everything"', async () => {
    const { page, frame, search } = await open();
    page.on('dialog', (dialog) => { void dialog.accept(); });
    await search.field.fill(words.query);
    await search.resultsOf('selfmap').first().click();
    const text = page.locator(`.item-card[data-item="${TARGET.itemId}"] textarea`);
    await expect.poll(() => text.evaluate((area) => area === document.activeElement)).toBe(true);
    await text.fill('Renamed zebracorn');
    await frame.goTo('selfmap');
    await page.locator('.selfmap-add textarea').fill('Another zebracorn, newly added');
    await page.locator('.selfmap-add .btn-primary').click();
    await search.field.fill('zebracorn');
    await expect.poll(() => search.resultsOf('selfmap').count()).toBe(2);
    await search.field.fill(words.query);
    await expect.poll(() => search.group('selfmap').locator('h3').textContent()).toBe(`${t.search.kinds.selfmap} · ${t.search.found({ count: 1 })}`);

    await search.field.press('Escape');
    await frame.goTo('settings');
    await new SettingsScreen(page).deleteButton.click();
    await expect.poll(() => page.evaluate(() => document.querySelectorAll('.item-card').length)).toBe(0);
    // The fresh document speaks the system's language.
    const fresh = textsFor((await frame.rootLanguage()) ?? 'en');
    await search.field.fill('zebracorn');
    await expect.poll(() => search.status.textContent()).toBe(fresh.search.nothingFound);
    await search.field.fill(words.query);
    await expect.poll(() => search.status.textContent()).toBe(fresh.search.nothingFound);
  });
});
