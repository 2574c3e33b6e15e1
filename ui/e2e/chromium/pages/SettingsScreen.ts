import type { Locator, Page } from 'playwright-core';
import type { Language } from '../../../i18n/languages';

/** The privacy settings page and its five cards. */
export class SettingsScreen {
  constructor(readonly page: Page) {}

  card(name: 'language' | 'promise' | 'provider' | 'dialogs' | 'recovery' | 'danger'): Locator {
    return this.page.locator(`[data-card="${name}"]`);
  }

  languageButton(language: Language): Locator {
    return this.card('language').locator(`[role="radio"][lang="${language}"]`);
  }

  get hints(): Locator {
    return this.card('language').locator('p.muted');
  }

  /** The provider card's fields in their order: provider, endpoint, model, and the tag field when shown. */
  get provider(): Locator {
    return this.card('provider').locator('select').nth(0);
  }

  get endpoint(): Locator {
    return this.card('provider').locator('input').nth(0);
  }

  get model(): Locator {
    return this.card('provider').locator('select').nth(1);
  }

  get modelTag(): Locator {
    return this.card('provider').locator('input[placeholder]');
  }

  get modelNote(): Locator {
    return this.card('provider').locator('.model-note');
  }

  get checkButton(): Locator {
    return this.card('provider').locator('.model-status .btn-secondary');
  }

  get downloadButton(): Locator {
    return this.card('provider').locator('.model-status .btn-primary');
  }

  get modelLine(): Locator {
    return this.card('provider').locator('.model-status [role="status"] p').first();
  }

  get progress(): Locator {
    return this.card('provider').locator('.model-status progress');
  }

  switchBox(index: 0 | 1 | 2): Locator {
    return this.card('dialogs').locator('input[type="checkbox"]').nth(index);
  }

  get retention(): Locator {
    return this.card('dialogs').locator('select');
  }

  get deleteButton(): Locator {
    return this.card('danger').locator('.btn-danger');
  }

  get dangerLine(): Locator {
    return this.card('danger').locator('[role="status"] p');
  }
}
