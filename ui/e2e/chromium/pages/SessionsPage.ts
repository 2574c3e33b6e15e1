import type { Locator, Page } from 'playwright-core';

/** The guided route: progress, session list, the selected session, its notes, the summary card. */
export class SessionsPage {
  constructor(readonly page: Page) {}

  get root(): Locator {
    return this.page.locator('.sessions-page');
  }

  get progress(): Locator {
    return this.page.getByRole('progressbar');
  }

  sessionButton(sessionId: string): Locator {
    return this.page.locator(`.session-button[data-session="${sessionId}"]`);
  }

  get currentSessionButton(): Locator {
    return this.page.locator('.session-button[aria-current="step"]');
  }

  get detail(): Locator {
    return this.page.locator('.session-detail');
  }

  get writing(): Locator {
    return this.detail.locator('textarea');
  }

  get saveButton(): Locator {
    return this.detail.locator('.action-row .btn-secondary');
  }

  get reflectButton(): Locator {
    return this.detail.locator('.action-row .btn-primary').first();
  }

  get errorLine(): Locator {
    return this.detail.locator('.error');
  }

  get completion(): Locator {
    return this.detail.locator('.completion');
  }

  get notes(): Locator {
    return this.page.locator('.note-card');
  }

  note(index: number): Locator {
    return this.notes.nth(index);
  }

  reflectionOf(note: Locator): Locator {
    return note.locator('.reflection p');
  }

  suggestionButtons(note: Locator): Locator {
    return note.locator('.suggestion-row button');
  }

  get summaryCard(): Locator {
    return this.page.locator('.route-summary');
  }

  async write(text: string): Promise<void> {
    await this.writing.fill(text);
  }

  /** Presses the reflect button and waits until the reflection's note is stored and shown. */
  async reflect(expectedNotes: number): Promise<void> {
    await this.reflectButton.click();
    // The list draws only the notes in view; it says how many it holds.
    await this.page.waitForFunction(
      (count) => document.querySelector('.note-list > [role="listitem"]')?.getAttribute('aria-setsize') === String(count),
      expectedNotes,
    );
  }
}
