import type { Locator, Page } from 'playwright-core';

/** The loading and load-error screens shown before the frame. */
export class StartScreens {
  constructor(readonly page: Page) {}

  get loading(): Locator {
    return this.page.locator('.start-loading [role="status"]');
  }

  get error(): Locator {
    return this.page.locator('.start-screen[role="alert"]');
  }

  get errorTitle(): Locator {
    return this.error.locator('h1');
  }

  get errorMessage(): Locator {
    return this.error.locator('.start-message');
  }
}
