import type { Locator, Page } from 'playwright-core';

export type StatName = 'notes' | 'items' | 'reports';

/** The home page: hero with its two buttons, cards, counts and crisis card. */
export class HomePage {
  constructor(readonly page: Page) {}

  get root(): Locator {
    return this.page.locator('.page-home');
  }

  get routeButton(): Locator {
    return this.page.locator('.hero .btn-primary');
  }

  get mirrorButton(): Locator {
    return this.page.locator('.hero .btn-secondary');
  }

  get cardGrid(): Locator {
    return this.page.locator('.page-home .card-grid');
  }

  get crisisCard(): Locator {
    return this.page.locator('.page-home .crisis-card');
  }

  async count(stat: StatName): Promise<number> {
    return Number(await this.page.locator(`[data-stat="${stat}"] .stat-number`).textContent());
  }

  /** How many columns a grid of the home page is laid out in. */
  async columnCount(grid: Locator): Promise<number> {
    return grid.evaluate((element) => getComputedStyle(element).gridTemplateColumns.split(' ').length);
  }
}
