import type { Locator, Page } from 'playwright-core';

/** The Self Map: add form, filter row, duplicate notice, groups of item cards. */
export class SelfMapPage {
  constructor(readonly page: Page) {}

  get root(): Locator {
    return this.page.locator('.selfmap-page');
  }

  get addCategory(): Locator {
    return this.page.locator('.selfmap-add select');
  }

  get addText(): Locator {
    return this.page.locator('.selfmap-add textarea');
  }

  get addButton(): Locator {
    return this.page.locator('.selfmap-add button');
  }

  get filterButtons(): Locator {
    return this.page.locator('.selfmap-page > .filter-row button');
  }

  get duplicateNotice(): Locator {
    return this.page.locator('.duplicate-notice');
  }

  get mergeButton(): Locator {
    return this.duplicateNotice.locator('button');
  }

  get groupHeadings(): Locator {
    return this.page.locator('.item-group h3');
  }

  get items(): Locator {
    return this.page.locator('.item-card');
  }

  get emptyCard(): Locator {
    return this.page.locator('.empty-map');
  }

  item(index: number): Locator {
    return this.items.nth(index);
  }

  textOf(item: Locator): Locator {
    return item.locator('textarea');
  }

  categoryOf(item: Locator): Locator {
    return item.locator('select');
  }

  provenanceOf(item: Locator): Locator {
    return item.locator('.action-row').last().locator(':scope > :first-child');
  }

  deleteButtonOf(item: Locator): Locator {
    return item.locator('.btn-danger');
  }

  async add(category: string, text: string): Promise<void> {
    await this.addCategory.selectOption(category);
    await this.addText.fill(text);
    await this.addButton.click();
  }
}
