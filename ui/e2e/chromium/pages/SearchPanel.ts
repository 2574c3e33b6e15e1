import type { Locator, Page } from 'playwright-core';
import type { SearchKind } from '../../../search/sources';

/** The search field of the frame and the results that stand in place of the page. */
export class SearchPanel {
  constructor(readonly page: Page) {}

  get field(): Locator {
    return this.page.locator('.search-input');
  }

  get results(): Locator {
    return this.page.locator('#search-results');
  }

  get status(): Locator {
    return this.results.locator('.search-status');
  }

  group(kind: SearchKind): Locator {
    return this.results.locator(`.search-group[data-kind="${kind}"]`);
  }

  resultsOf(kind: SearchKind): Locator {
    return this.group(kind).locator('.search-result');
  }

  /** The marked words of every excerpt shown. */
  async markedWords(): Promise<string[]> {
    return this.results.locator('.search-excerpt mark').allTextContents();
  }

  /** The kinds shown, in order. */
  async kinds(): Promise<string[]> {
    return this.results.locator('.search-group').evaluateAll((groups) => groups.map((group) => group.getAttribute('data-kind') ?? ''));
  }

  /** Presses Down from the field until the result of this kind and place holds focus, then Enter. */
  async openByKeyboard(kind: SearchKind, place = 0): Promise<void> {
    await this.field.focus();
    await this.page.keyboard.press('ArrowDown');
    for (let step = 0; step < 200; step += 1) {
      const at = await this.page.evaluate(() => {
        const focused = document.activeElement;
        if (!(focused instanceof HTMLElement) || !focused.classList.contains('search-result')) return undefined;
        const group = focused.closest('.search-group');
        const buttons = group === null ? [] : [...group.querySelectorAll('.search-result')];
        return { kind: focused.dataset.resultKind, place: buttons.indexOf(focused), group: group?.getAttribute('data-kind') };
      });
      if (at?.group === kind && at.place === place) {
        await this.page.keyboard.press('Enter');
        return;
      }
      await this.page.keyboard.press('ArrowDown');
    }
    throw new Error(`No ${kind} result at place ${String(place)}`);
  }

  /** Where focus is: the nearest element with one of the data attributes the opened items carry, and whether it is in view. */
  async focusedItem(): Promise<{ readonly attribute: string; readonly value: string; readonly inView: boolean } | undefined> {
    return this.page.evaluate(() => {
      const focused = document.activeElement;
      if (!(focused instanceof HTMLElement)) return undefined;
      for (const attribute of ['data-note-part', 'data-finding-id', 'data-message-id', 'data-item', 'data-entry']) {
        const holder = focused.closest(`[${attribute}]`);
        if (holder === null) continue;
        const box = focused.getBoundingClientRect();
        const inView = box.bottom > 0 && box.top < window.innerHeight && box.height > 0;
        return { attribute, value: holder.getAttribute(attribute) ?? '', inView };
      }
      return undefined;
    });
  }
}
