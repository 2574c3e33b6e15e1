// A Self Map of 2,000 items in the real window: only what is in view is
// drawn, in screen order; Tab walks card after card from one group into the
// next and back; a focused card scrolled far away keeps focus, and Tab goes
// on from it to the card after it. In German and English, with screenshots.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { distinctInOrder, drawnCards, focusPlace, inScreenOrder, mapWithShortGroups, selfMapOrder, type FocusPlace } from '../longLists';
import { DesktopPages } from './desktopPages';
import { NivraSession } from './webdriver';

const TAB = '\uE004';
const SHIFT = '\uE008';
const screenshotDir = join(import.meta.dirname, '../../../artifacts/screenshots');
const card = ['.item-card', 'data-item'] as const;

describe('a long Self Map in the desktop window', () => {
  let session: NivraSession;
  let pages: DesktopPages;
  beforeAll(async () => {
    session = await NivraSession.start();
    await session.settleToEmptyStore();
    pages = new DesktopPages(session);
  });
  afterAll(async () => { await session.close(); });

  async function walk(times: number, shift = false): Promise<FocusPlace[]> {
    const places: FocusPlace[] = [];
    for (let press = 0; press < times; press += 1) {
      await (shift ? session.pressChord(SHIFT, TAB) : session.pressKeys(TAB));
      // WebKit scrolls the newly focused control into view as it next draws.
      await session.afterTwoFrames();
      places.push((await session.execute(focusPlace, ...card)) as FocusPlace);
    }
    return places;
  }

  async function drawnInOrder(): Promise<void> {
    const drawn = (await session.execute(drawnCards, ...card)) as [string, number][];
    expect(drawn.length).toBeLessThan(60);
    expect(inScreenOrder(drawn)).toBe(true);
  }

  async function screenshot(name: string): Promise<void> {
    await session.afterTwoFrames();
    mkdirSync(screenshotDir, { recursive: true });
    writeFileSync(join(screenshotDir, `${name}.png`), await session.screenshot());
  }

  it.each(['de', 'en'] as const)('in %s: draws what is in view and walks card by card', async (language) => {
    const data = mapWithShortGroups(language);
    const order = selfMapOrder(data);
    await pages.openOn(data);
    await pages.goTo('selfmap');
    await session.waitFor('.item-card');
    await drawnInOrder();

    await session.execute(`document.querySelector('.selfmap-page > .filter-row button:last-of-type').focus();`);
    const forward = await walk(3 * 15);
    expect(distinctInOrder(forward.map((place) => place.card))).toEqual(order.slice(0, 15));
    expect(forward.every((place) => place.inView)).toBe(true);
    await screenshot(`desktop-long-selfmap-${language}`);
    const back = await walk(3 * 15 - 1, true);
    expect(distinctInOrder(back.map((place) => place.card))).toEqual(order.slice(0, 15).reverse());

    // Focus in the 15th card's text, scrolled far away: kept; Tab goes on to the 16th.
    await walk(3 * 14 + 1);
    await session.execute('window.scrollTo(0, 200000);');
    await session.afterTwoFrames();
    expect(await session.execute(focusPlace, ...card)).toMatchObject({ card: order[14], control: 'textarea', inView: false, connected: true });
    await drawnInOrder();
    const onward = await walk(2);
    expect(onward.at(-1)).toMatchObject({ card: order[15], control: 'select', inView: true });
    await drawnInOrder();
    await screenshot(`desktop-long-selfmap-onward-${language}`);
  }, 300_000);
});
