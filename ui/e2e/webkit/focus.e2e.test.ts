// Keyboard focus in the real window: Tab moves through the frame and the page,
// and WebKit draws the focus outline or the field's ring on what it reaches.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { focusWindow, mainWindow, pressKeys, waitForDialog, waitForNoDialog } from './desktop';
import { NivraSession } from './webdriver';

const TAB = '\uE004';
const ENTER = '\uE007';
const screenshotDir = join(import.meta.dirname, '../../../artifacts/screenshots');

interface Focused { element: string; visible: boolean; outline: string; ring: string }

const FOCUSED = `
  const element = document.activeElement;
  const style = getComputedStyle(element);
  return { element: element.tagName.toLowerCase() + '.' + [...element.classList].join('.'),
    visible: element.matches(':focus-visible'),
    outline: style.outlineStyle + ' ' + style.outlineWidth, ring: style.boxShadow };`;

describe('keyboard focus in the desktop window', () => {
  let session: NivraSession;
  const systemLanguage = process.env.LANGUAGE;
  beforeAll(async () => {
    process.env.LANGUAGE = 'en_GB';
    session = await NivraSession.start({ windowDialogs: true });
  });
  afterAll(async () => {
    await session.close();
    if (systemLanguage === undefined) delete process.env.LANGUAGE;
    else process.env.LANGUAGE = systemLanguage;
  });

  async function tabUntil(css: string): Promise<Focused> {
    for (let presses = 0; presses < 40; presses += 1) {
      await session.pressKeys(TAB);
      if ((await session.execute(`return document.activeElement.matches(arguments[0]);`, css)) === true) {
        return (await session.execute(FOCUSED)) as Focused;
      }
    }
    throw new Error(`Tab never reached ${css}`);
  }

  async function screenshot(name: string): Promise<void> {
    await session.afterTwoFrames();
    mkdirSync(screenshotDir, { recursive: true });
    writeFileSync(join(screenshotDir, `${name}.png`), await session.screenshot());
  }

  it('outlines the brand, the navigation and buttons, and rings a text field', async () => {
    await session.waitFor('.page-home');
    expect(await tabUntil('.brand')).toEqual({ element: 'button.brand', visible: true, outline: 'solid 2px', ring: 'none' });
    expect(await tabUntil('.nav-item[data-route="selfmap"]')).toMatchObject({ visible: true, outline: 'solid 2px' });
    await screenshot('desktop-focus-navigation-en');

    await session.pressKeys(ENTER); // the Self Map; focus stays on its button
    await session.waitFor('.selfmap-page');
    const field = await tabUntil('.selfmap-add textarea');
    expect(field.visible).toBe(true);
    expect(field.ring).not.toBe('none');
    await screenshot('desktop-focus-field-en');
  });

  it('keeps focus on the page when a card goes after the window asked', async () => {
    await session.pressKeys(...Array.from('Rest is allowed.'));
    await tabUntil('.selfmap-add .btn');
    await session.pressKeys(ENTER);
    await session.waitFor('.item-card');
    await tabUntil('.item-card .btn-danger');
    // The question blocks the page, and with it a WebDriver key action: press Return on the display.
    const main = { id: mainWindow() ?? '' };
    pressKeys(main, 'Return');
    pressKeys(await waitForDialog(), 'Return');
    await waitForNoDialog();
    focusWindow(main);
    await session.waitFor('.empty-map');
    await screenshot('desktop-focus-after-delete-en');
    // Focus came back from the dialog, so WebKit does not report it as :focus-visible
    // to a script, but it draws the outline all the same.
    expect(await session.execute(FOCUSED)).toMatchObject({ element: 'button.btn.btn-primary.btn-sm', outline: 'solid 2px' });
    expect(await session.execute(`return document.querySelector('.selfmap-page').contains(document.activeElement);`)).toBe(true);
  });
});
