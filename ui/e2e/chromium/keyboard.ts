import type { Locator, Page } from 'playwright-core';

// Moving through the page the way a keyboard user does: Tab and Shift+Tab
// until the wanted control has focus, and a look at whether focus shows.

const MOST_TAB_STOPS = 80;

/** Presses Tab (or Shift+Tab) until `target` has focus; fails if it never gets it. */
export async function tabTo(page: Page, target: Locator, direction: 'forward' | 'backward' = 'forward'): Promise<void> {
  for (let presses = 0; presses <= MOST_TAB_STOPS; presses += 1) {
    if (await target.evaluate((element) => element === document.activeElement).catch(() => false)) return;
    await page.keyboard.press(direction === 'forward' ? 'Tab' : 'Shift+Tab');
  }
  throw new Error(`Tab never reached ${target.toString()}; focus is on ${await describeFocus(page)}`);
}

/** The focused element as tag, classes and text, for messages and checks. */
export function describeFocus(page: Page): Promise<string> {
  return page.evaluate(() => {
    const element = document.activeElement;
    if (element === null || element === document.body) return 'nothing';
    const text = element.textContent.trim().slice(0, 40);
    return `${element.tagName.toLowerCase()}${element.className === '' ? '' : `.${element.className.split(' ').join('.')}`} "${text}"`;
  });
}

/**
 * Whether the focused element shows that it has focus: the browser counts it
 * as keyboard focus and draws an outline or a ring around it.
 */
export function focusShows(page: Page): Promise<boolean> {
  return page.evaluate(() => {
    const element = document.activeElement;
    if (element === null || element === document.body || !element.matches(':focus-visible')) return false;
    const style = getComputedStyle(element);
    const outline = style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) > 0;
    return outline || style.boxShadow !== 'none';
  });
}
