import type { Dialog, Download, Locator, Page } from 'playwright-core';

/** The export page: backup download and restore, Markdown download and preview. */
export class ExportScreen {
  constructor(readonly page: Page) {}

  get backupButton(): Locator {
    return this.page.locator('[data-card="backup"] .btn-primary');
  }

  get markdownButton(): Locator {
    return this.page.locator('[data-card="markdown"] .btn-primary');
  }

  get preview(): Locator {
    return this.page.locator('[data-card="markdown"] textarea');
  }

  get restoreInput(): Locator {
    return this.page.locator('[data-card="backup"] input[type="file"]');
  }

  /** The result line of the last restore attempt. */
  get resultLine(): Locator {
    return this.page.locator('[data-card="backup"] [role="status"] p');
  }

  async download(button: Locator): Promise<Download> {
    const [download] = await Promise.all([this.page.waitForEvent('download'), button.click()]);
    return download;
  }

  /**
   * Chooses a file for restore and answers the question, if one comes;
   * resolves with the questions asked, once a result line shows or, when the
   * question was cancelled, once it has been answered.
   */
  async restore(file: string | { name: string; buffer: Buffer }, answer: 'accept' | 'dismiss' = 'accept'): Promise<string[]> {
    const questions: string[] = [];
    const onDialog = (dialog: Dialog) => {
      questions.push(dialog.message());
      void (answer === 'accept' ? dialog.accept() : dialog.dismiss());
    };
    this.page.on('dialog', onDialog);
    try {
      await this.restoreInput.setInputFiles(typeof file === 'string' ? file : { ...file, mimeType: 'application/json' });
      if (answer === 'accept') await this.resultLine.waitFor();
      else await this.page.waitForFunction(() => true);
      // A question cancelled leaves no line; give the page a moment to prove it.
      if (answer === 'dismiss') await this.page.waitForTimeout(300);
    } finally {
      this.page.off('dialog', onDialog);
    }
    return questions;
  }
}
