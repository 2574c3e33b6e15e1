// Long lists in headless Chromium: a Self Map of 2,000 items, a session of
// 1,000 notes and 300 saved dialogs draw only what is in view, in screen
// order for the keyboard and the accessibility tree, and Tab walks them card
// by card as if every card were there, in two languages.
import type { Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import type { AppData } from '../../document/types';
import { textsFor } from '../../i18n/languages';
import { dialogOf, routeWithNotes } from '../../bench/typing/typingDocument';
import { distinctInOrder, drawnCards, focusPlace, inScreenOrder, mapWithShortGroups, selfMapOrder, type FocusPlace } from '../longLists';
import { join } from 'node:path';
import { ChromiumApp, SCREENSHOT_DIR } from './app';

const run = <T,>(page: Page, script: string, ...args: unknown[]) =>
  page.evaluate<T>(`(function () { ${script} }).apply(null, ${JSON.stringify(args)})`);

/** The window as it is (a whole page of 2,000 cards is too tall for one picture). */
async function screenshot(page: Page, name: string): Promise<void> {
  await page.screenshot({ path: join(SCREENSHOT_DIR, `${name}.png`) });
}

/** The cards drawn under `card`, in document order; fewer than `most`, standing in that order on screen. */
async function drawnInOrder(page: Page, card: [string, string], most: number): Promise<[string, number][]> {
  const drawn = await run<[string, number][]>(page, drawnCards, ...card);
  expect(drawn.length).toBeLessThan(most);
  expect(inScreenOrder(drawn)).toBe(true);
  return drawn;
}

/** Presses the key `times` times and records the card holding focus after each press. */
async function walk(page: Page, key: string, times: number, card: [string, string]): Promise<FocusPlace[]> {
  const places: FocusPlace[] = [];
  for (let press = 0; press < times; press += 1) {
    await page.keyboard.press(key);
    places.push(await run<FocusPlace>(page, focusPlace, ...card));
  }
  return places;
}

describe('long lists in Chromium', () => {
  let app: ChromiumApp;
  beforeAll(async () => { app = await ChromiumApp.start(); });
  afterEach(async () => { await app.closePages(); });
  afterAll(async () => { await app.close(); });

  async function openOn(data: AppData) {
    const opened = await app.open({ width: 1240, height: 860, storedDocument: JSON.stringify(data) });
    await opened.frame.waitUntilShown();
    return opened;
  }

  it.each(['en', 'de'] as const)('in %s: the Self Map of 2,000 items draws what is in view, in screen order, and Tab walks it card by card', async (language) => {
    const data = mapWithShortGroups(language);
    const order = selfMapOrder(data);
    const { frame, page } = await openOn(data);
    await frame.goTo('selfmap');
    const card: [string, string] = ['.item-card', 'data-item'];
    const drawn = await drawnInOrder(page, card, 60);
    // The accessibility tree reads the drawn cards in the same order, and says how long each list is.
    const snapshot = await page.locator('.selfmap-page').ariaSnapshot();
    const read = [...snapshot.matchAll(/Working hypothesis number (\d+)/g)].map((match) => `self_bench_${match[1] ?? ''}`);
    expect(read).toEqual(drawn.map(([id]) => id));
    expect(await page.locator('.item-group [role="listitem"]').first().getAttribute('aria-setsize')).toBe('12');

    // From the last filter button into the first card, then card after card
    // across the first two groups (select, text, delete: three stops each) and back.
    const lastFilter = page.locator('.selfmap-page > .filter-row button').last();
    await lastFilter.focus();
    const forward = await walk(page, 'Tab', 3 * 30, card);
    expect(distinctInOrder(forward.map((place) => place.card))).toEqual(order.slice(0, 30));
    expect(forward.every((place) => place.inView)).toBe(true);
    await screenshot(page, `long-lists-selfmap-${language}`);
    const back = await walk(page, 'Shift+Tab', 3 * 30 - 1, card);
    expect(distinctInOrder(back.map((place) => place.card))).toEqual(order.slice(0, 30).reverse());
    await page.keyboard.press('Shift+Tab');
    expect(await lastFilter.evaluate((element) => element === document.activeElement)).toBe(true);

    // A focused card keeps focus when scrolled far out of view (the typing
    // before stays in it); Tab then goes on to the card after it, drawn again
    // where it stands.
    const field = page.locator(`.item-card[data-item="${order[40] ?? ''}"] textarea`);
    await walk(page, 'Tab', 3 * 40 + 1, card);
    expect(await run<FocusPlace>(page, focusPlace, ...card)).toMatchObject({ card: order[40], control: 'select' });
    await page.keyboard.press('Tab');
    await page.keyboard.press('End');
    await page.keyboard.type('!');
    await page.mouse.move(700, 400);
    await page.mouse.wheel(0, 60_000);
    await page.waitForTimeout(300);
    expect(await run<FocusPlace>(page, focusPlace, ...card)).toMatchObject({ card: order[40], control: 'textarea', inView: false, connected: true });
    expect(await field.inputValue()).toMatch(/decisions\.!$/);
    expect(await page.locator('.item-card').count()).toBeLessThan(60);
    const onward = await walk(page, 'Tab', 2, card);
    expect(onward.at(-1)).toMatchObject({ card: order[41], control: 'select', inView: true });
    await drawnInOrder(page, card, 60);
  });

  it.each(['en', 'de'] as const)('in %s: a session of 1,000 notes and 300 saved dialogs draw what is in view and Tab walks them', async (language) => {
    const t = textsFor(language);
    const route = routeWithNotes(1000);
    const dialogs = Array.from({ length: 300 }, (_, index) => ({ ...dialogOf(10).dialogs[0], id: `dialog_${String(index)}`, title: `Dialog ${String(index)}` }));
    const data: AppData = { ...route, settings: { ...route.settings, language }, dialogs: dialogs as AppData['dialogs'] };
    const { frame, page } = await openOn(data);
    await frame.goTo('sessions');
    const note: [string, string] = ['.note-card', 'data-entry'];
    await drawnInOrder(page, note, 20);
    // Each note: its suggestion's button, then "Delete note".
    await page.locator('.session-detail .completion button').focus();
    const throughNotes = await walk(page, 'Tab', 2 * 25, note);
    expect(distinctInOrder(throughNotes.map((place) => place.card))).toEqual(
      Array.from({ length: 25 }, (_, index) => `entry_bench_${String(999 - index)}`),
    );
    expect(throughNotes.every((place) => place.inView)).toBe(true);
    await screenshot(page, `long-lists-notes-${language}`);

    await frame.goTo('dialogs');
    const row: [string, string] = ['.dialog-rows [data-dialog-id]', 'data-dialog-id'];
    await drawnInOrder(page, row, 60);
    await page.getByRole('button', { name: t.common.open }).first().focus();
    // Open, Delete: two stops a row.
    const throughRows = await walk(page, 'Tab', 2 * 40 - 1, row);
    expect(distinctInOrder(throughRows.map((place) => place.card))).toEqual(Array.from({ length: 40 }, (_, index) => `dialog_${String(index)}`));
    expect(throughRows.every((place) => place.inView)).toBe(true);
    await screenshot(page, `long-lists-dialogs-${language}`);
  });
});
