import type { Locator, Page } from 'playwright-core';
import type { RouteName as Route } from '../../../shell/routes';

/** The frame around every page: brand, navigation, privacy badge, content. */
export class ShellFrame {
  constructor(readonly page: Page) {}

  navButton(route: Route): Locator {
    return this.page.locator(`.nav-item[data-route="${route}"]`);
  }

  async goTo(route: Route): Promise<void> {
    await this.navButton(route).click();
  }

  async goHomeByBrand(): Promise<void> {
    await this.page.locator('.brand').click();
  }

  /** The route whose button carries aria-current="page". */
  async currentRoute(): Promise<string | null> {
    return this.page.locator('.nav-item[aria-current="page"]').getAttribute('data-route');
  }

  get badge(): Locator {
    return this.page.locator('.privacy-badge');
  }

  get saveErrorBanner(): Locator {
    return this.page.locator('.content .save-error');
  }

  /** The level-two heading of the page that is shown. */
  get pageHeading(): Locator {
    return this.page.locator('.content h2').first();
  }

  async rootLanguage(): Promise<string | null> {
    return this.page.locator('html').getAttribute('lang');
  }

  async waitUntilShown(): Promise<void> {
    await this.page.locator('.app-shell').waitFor();
  }
}
