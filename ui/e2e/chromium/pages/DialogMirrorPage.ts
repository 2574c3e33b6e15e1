import type { Locator, Page } from 'playwright-core';
import type { DialogFocus } from '../../../document/types';

/** The Dialog Mirror: import card, saved dialogs, preview or dialog card, report cards. */
export class DialogMirrorPage {
  constructor(readonly page: Page) {}

  get root(): Locator {
    return this.page.locator('.dialogs-page');
  }

  get titleField(): Locator {
    return this.page.locator('.import-card input[name="title"]');
  }

  get pasteField(): Locator {
    return this.page.locator('.import-card textarea[name="paste"]');
  }

  get parseButton(): Locator {
    return this.page.locator('.import-card .btn-primary');
  }

  get importError(): Locator {
    return this.page.locator('.import-card .error');
  }

  get storageNote(): Locator {
    return this.page.locator('.warning-card .storage-note');
  }

  /** Chooses a file the way a user does: a click on the chooser, then the file. */
  async chooseFile(path: string): Promise<void> {
    const chooser = this.page.waitForEvent('filechooser');
    await this.page.locator('.import-card input[type="file"]').click();
    await (await chooser).setFiles(path);
  }

  async chooseFileContent(name: string, content: Buffer | string): Promise<void> {
    const chooser = this.page.waitForEvent('filechooser');
    await this.page.locator('.import-card input[type="file"]').click();
    await (await chooser).setFiles({ name, mimeType: 'text/plain', buffer: Buffer.from(content) });
  }

  get preview(): Locator {
    return this.page.locator('.preview-card');
  }

  get previewStats(): Locator {
    return this.page.locator('.preview-card .preview-stats');
  }

  get redactionLine(): Locator {
    return this.page.locator('.preview-card .redaction-line');
  }

  get participantChoice(): Locator {
    return this.page.locator('.preview-card select[name="participant"]');
  }

  focusButton(key: DialogFocus): Locator {
    return this.page.locator(`.preview-card [data-focus="${key}"]`);
  }

  get previewLines(): Locator {
    return this.page.locator('.preview-card .preview-line');
  }

  get saveOnlyButton(): Locator {
    return this.page.locator('.preview-card .btn-secondary');
  }

  get analyseButton(): Locator {
    return this.page.locator('.preview-card .analyse-button');
  }

  get dialogCard(): Locator {
    return this.page.locator('.dialog-card');
  }

  savedRow(index: number): Locator {
    return this.page.locator('.saved-dialogs [data-dialog-id]').nth(index);
  }

  get savedRows(): Locator {
    return this.page.locator('.saved-dialogs [data-dialog-id]');
  }

  get reports(): Locator {
    return this.page.locator('.report-card');
  }

  /** The first evidence entry that opens onto its context. */
  get firstDisclosure(): Locator {
    return this.page.locator('.report-card .evidence-list details').first();
  }

  suggestionButton(report: Locator, index = 0): Locator {
    return report.locator('.suggestion-row .btn').nth(index);
  }
}
