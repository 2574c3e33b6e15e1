// The recovery code in headless Chromium under a stand-in desktop host: the
// Settings card in desktop mode and its printed sheet, and the lost-key start
// with a host whose key does not open the file.
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { defaultAppData } from '../../document/defaults';
import { textsFor } from '../../i18n/languages';
import { keyToHex, recoveryCodeOf } from '../../platform/recoveryCode';
import { ChromiumApp, SCREENSHOT_DIR } from './app';

const key = Uint8Array.from({ length: 32 }, (_, index) => (index * 37 + 11) % 256);
const code = recoveryCodeOf(key);

interface StandIn {
  readonly document: string | null;
  readonly loadError?: string;
  readonly keyState: string;
  readonly keyHex: string;
}

/** A desktop host in the page: answers the commands these tests use and records the rest. */
async function standInHost(page: Page, host: StandIn): Promise<void> {
  await page.addInitScript((answers: StandIn) => {
    const calls: string[] = [];
    let recovered = false;
    const invoke = (command: string, args: { key?: string }) => {
      calls.push(command);
      switch (command) {
        case 'load_data':
          return answers.loadError === undefined || recovered
            ? Promise.resolve(answers.document)
            : Promise.reject(new Error(answers.loadError));
        case 'data_key_state':
          return Promise.resolve({ state: answers.keyState, folder: '/home/someone/.local/share/app.nivra' });
        case 'data_key_export':
          return Promise.resolve(answers.keyHex);
        case 'data_key_recover':
          recovered = args.key === answers.keyHex;
          return Promise.resolve({ opened: recovered });
        default:
          // No model server in these tests; saves and the rest succeed.
          return command.startsWith('ollama_') ? Promise.reject(new Error('No model server here.')) : Promise.resolve(null);
      }
    };
    Object.defineProperty(window, '__nivraHost', { value: Object.freeze({ invoke, listen: () => () => undefined }) });
    Object.defineProperty(window, '__standInCalls', { value: calls });
  }, host);
}

let app: ChromiumApp;
beforeAll(async () => { app = await ChromiumApp.start(); });
afterEach(async () => { await app.closePages(); });
afterAll(async () => { await app.close(); });

describe('the recovery code under a desktop host', () => {
  it.each(['en', 'de'] as const)('shows the code after OK and prints only the sheet (%s)', async (language) => {
    const t = textsFor(language).recovery;
    const document = JSON.stringify(defaultAppData(new Date('2026-05-01T10:00:00.000Z'), language));
    const opened = await app.open({ beforeLoad: (page) => standInHost(page, { document, keyState: 'opens', keyHex: keyToHex(key) }) });
    const questions: string[] = [];
    opened.page.on('dialog', (dialog) => {
      questions.push(dialog.message());
      void dialog.accept();
    });
    await opened.frame.waitUntilShown();
    await opened.frame.goTo('settings');
    const card = opened.page.locator('[data-card="recovery"]');
    // Cards out of view are not laid out (content-visibility), as for a user who has not scrolled there.
    await card.scrollIntoViewIfNeeded();
    await card.getByRole('button', { name: t.show }).click();
    const shown = card.getByRole('group', { name: t.codeAria }).first();
    await shown.waitFor();
    expect(questions).toEqual([t.showConfirm]);
    expect((await shown.locator('span').allTextContents()).join('-')).toBe(code);
    const sheet = opened.page.locator('.recovery-sheet');
    expect(await sheet.isVisible()).toBe(false);
    await opened.page.screenshot({ path: join(SCREENSHOT_DIR, `recovery-code-card-desktop-${language}.png`) });

    await opened.page.emulateMedia({ media: 'print' });
    expect(await sheet.isVisible()).toBe(true);
    expect(await opened.page.locator('.app-shell').isVisible()).toBe(false);
    await opened.page.screenshot({ path: join(SCREENSHOT_DIR, `recovery-sheet-print-${language}.png`) });
    await opened.page.emulateMedia({ media: 'screen' });

    await card.getByRole('button', { name: t.hide }).click();
    expect(await opened.page.locator('.recovery-code').count()).toBe(0);
  });

  it('opens with the right code at the lost-key start after a wrong one, and asks nothing of the host for a typo', async () => {
    const t = textsFor('en').recovery;
    const opened = await app.open({
      beforeLoad: (page) =>
        standInHost(page, { document: null, loadError: 'The encryption key for your Nivra data is missing.', keyState: 'missing', keyHex: keyToHex(key) }),
    });
    const page = opened.page;
    await page.locator('[data-recovery="offered"]').waitFor();
    const field = page.getByRole('textbox', { name: t.codeLabel });
    const status = page.locator('.start-recovery [role="status"]');
    await field.fill(`${code.slice(0, 5)}${code[5] === 'Q' ? 'R' : 'Q'}${code.slice(6)}`);
    await field.press('Enter');
    expect(await status.textContent()).toBe(t.check);
    const calls = () => page.evaluate(() => [...(window as unknown as { __standInCalls: string[] }).__standInCalls]);
    expect(await calls()).not.toContain('data_key_recover');

    await field.fill(recoveryCodeOf(new Uint8Array(32)));
    await page.getByRole('button', { name: t.open }).click();
    await expect.poll(() => status.textContent()).toBe(t.wrongCode);
    await page.screenshot({ path: join(SCREENSHOT_DIR, 'lost-key-wrong-code-chromium-en.png'), fullPage: true });

    await field.fill(code.toLowerCase());
    await page.getByRole('button', { name: t.open }).click();
    await opened.frame.waitUntilShown();
    expect((await calls()).slice(0, 5)).toEqual(['load_data', 'data_key_state', 'data_key_recover', 'data_key_recover', 'load_data']);
  });
});
