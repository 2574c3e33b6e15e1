// The page's confirmation questions and file chooser in the real window:
// answered through the W3C WebDriver commands, and as a user answers them in
// the window's own modal dialog.
import { readFileSync } from 'node:fs';
import { afterEach, describe, expect, it } from 'vitest';
import { mainWindow, pressKeys, screenshotScreen, waitForDialog, waitForNoDialog } from './desktop';
import { testdataPath } from '../../dialogs/testing/testdata';
import { NivraSession } from './webdriver';
import { eventually } from '../eventually';

let session: NivraSession | undefined;
afterEach(async () => { await session?.close(); session = undefined; });

async function start(options: Parameters<typeof NivraSession.start>[0] = {}): Promise<NivraSession> {
  session = await NivraSession.start(options);
  await session.waitFor('.app-shell');
  return session;
}

// Asks from a timer, so the WebDriver script returns while the question is
// open; the message is the script's argument.
const ask = (kind: 'confirm' | 'alert') => `
  window.__answer = 'open';
  setTimeout(() => { window.__answer = ${kind}(arguments[0]); }, 0);`;

/** Runs `action` with the desktop language set for the processes it starts. */
async function withLanguage<T>(language: string, action: () => Promise<T>): Promise<T> {
  const before = process.env.LANGUAGE;
  process.env.LANGUAGE = language;
  try {
    return await action();
  } finally {
    if (before === undefined) delete process.env.LANGUAGE;
    else process.env.LANGUAGE = before;
  }
}

async function waitForQuestion(window: NivraSession): Promise<string> {
  return window.waitForAlert(5000);
}

describe('confirmation questions', () => {
  it('are accepted and dismissed through the WebDriver alert commands', async () => {
    const window = await start();
    const cases = [
      { kind: 'confirm', message: 'Replace everything currently in Nivra with this backup? Data that is not in the backup will be lost.', answer: 'accept', result: true },
      { kind: 'confirm', message: 'Удалить эту заметку? Это нельзя отменить.', answer: 'dismiss', result: false },
      { kind: 'confirm', message: 'Alle Daten löschen? 🌱', answer: 'accept', result: true },
      { kind: 'alert', message: 'Backup restored.', answer: 'accept', result: undefined },
    ] as const;
    for (const { kind, message, answer, result } of cases) {
      await window.execute(ask(kind), message);
      expect(await waitForQuestion(window)).toBe(message);
      await (answer === 'accept' ? window.acceptAlert() : window.dismissAlert());
      expect(await window.execute('return window.__answer;')).toBe(result ?? null);
    }
    await expect(window.alertText()).rejects.toThrow(/no such alert/);
  });

  // The desktop's language (LANGUAGE) gives the buttons their words; the page
  // gives the question.
  it.each([
    { language: 'en_GB', message: 'Delete all Nivra data? This cannot be undone.' },
    { language: 'de_DE', message: 'Alle Nivra-Daten löschen? Das lässt sich nicht rückgängig machen.' },
  ])('are asked in a modal dialog over the window; OK confirms, Escape cancels ($language)', async ({ language, message }) => {
    const window = await withLanguage(language, () => start({ windowDialogs: true }));
    await window.afterTwoFrames();
    for (const [key, result] of [['Return', true], ['Escape', false]] as const) {
      await window.execute(ask('confirm'), message);
      const dialog = await waitForDialog();
      expect(dialog.modal).toBe(true);
      expect(dialog.transientFor).toBe(mainWindow());
      // WebKit still knows the open question.
      expect(await window.alertText()).toBe(message);
      if (result) screenshotScreen(`window-confirm-${language}`);
      pressKeys(dialog, key);
      await waitForNoDialog();
      expect(await window.execute('return window.__answer;')).toBe(result);
    }
  });
});

describe('the file chooser', () => {
  it('takes the file named by WebDriver send-keys, and the page reads it whole', async () => {
    const window = await start();
    await window.execute(`
      const input = document.createElement('input');
      input.type = 'file';
      input.accept = '.json,application/json';
      input.id = 'chooser';
      input.addEventListener('change', () => {
        const [file] = input.files;
        file.text().then((text) => { window.__chosen = { name: file.name, text }; });
      });
      document.body.append(input);`);
    const file = testdataPath('telegram/chat-miner/test_batch_export.json');
    await window.sendKeys(await window.find('#chooser'), file);
    const chosen = await eventually(() => window.execute('return window.__chosen ?? null;'), 'the chosen file to be read');
    expect(chosen).toEqual({ name: 'test_batch_export.json', text: readFileSync(file, 'utf8') });
  });
});
