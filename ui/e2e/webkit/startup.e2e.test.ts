// Opening the real window while the store is still reading the document: the
// data file is a named pipe that the test fills when it chooses, so the page
// waits on load_data for as long as the test likes, as it would on a slow
// disk or a large document.
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, unlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { defaultAppData } from '../../document/defaults';
import { textsFor } from '../../i18n/languages';
import { NivraSession, dataFileIn } from './webdriver';

const screenshotDir = join(import.meta.dirname, '../../../artifacts/screenshots');
const systemLanguage = process.env.LANGUAGE;
const dataHomes: string[] = [];

afterEach(() => {
  if (systemLanguage === undefined) delete process.env.LANGUAGE;
  else process.env.LANGUAGE = systemLanguage;
  for (const dataHome of dataHomes.splice(0)) rmSync(dataHome, { recursive: true, force: true });
});

/** The data file's bytes of a document with one note, stored by a first window. */
async function storedFile(dataHome: string, language: 'de'): Promise<Buffer> {
  const first = await NivraSession.start({ dataHome });
  try {
    await first.waitForFirstSave();
    const data = defaultAppData(new Date(), language);
    const at = data.selfMap.updatedAt;
    const saved = await first.invoke('save_data', {
      json: JSON.stringify({ ...data, sessionEntries: [{ id: 'entry_1', sessionId: 'desires', content: 'A note.', createdAt: at, updatedAt: at }] }),
    });
    expect(saved.ok).toBe(true);
  } finally {
    await first.close();
  }
  return readFileSync(dataFileIn(dataHome));
}

// The loading screen speaks the system's language (the window's is English
// here: the test machine has no other locale), the home page the document's.
describe('opening the desktop window', () => {
  const en = textsFor('en');
  const de = textsFor('de');

  it("shows the brand's tile, then the words, while the document is read; then the home page in the document's language", async () => {
    const dataHome = mkdtempSync(join(tmpdir(), 'nivra-e2e-startup-'));
    dataHomes.push(dataHome);
    const file = dataFileIn(dataHome);
    const bytes = await storedFile(dataHome, 'de');
    unlinkSync(file);
    execFileSync('mkfifo', ['-m', '600', file]);

    process.env.LANGUAGE = 'en_GB';
    const session = await NivraSession.start({ dataHome });
    try {
      await session.waitFor('.start-loading [role="status"]');
      const loading = (await session.execute(`
        const screen = document.querySelector('main .start-loading');
        return { words: screen.querySelector('[role="status"]').textContent, name: screen.querySelector('h1').textContent,
          tileHidden: screen.querySelector('.brand-mark').getAttribute('aria-hidden'), lang: document.documentElement.lang };`)) as Record<string, unknown>;
      expect(loading).toEqual({ words: en.app.loading, name: 'Nivra', tileHidden: 'true', lang: 'en' });
      // The words fade in once opening has taken a moment.
      const wordsShown = `return getComputedStyle(document.querySelector('.start-loading p')).opacity === '1';`;
      const giveUp = Date.now() + 10_000;
      while (!(await session.execute(wordsShown)) && Date.now() < giveUp) await new Promise((r) => setTimeout(r, 100));
      expect(await session.execute(wordsShown)).toBe(true);
      await session.afterTwoFrames();
      mkdirSync(screenshotDir, { recursive: true });
      writeFileSync(join(screenshotDir, 'desktop-loading-en.png'), await session.screenshot());

      // The store has been waiting on the file all along; now it gets it.
      writeFileSync(file, bytes);
      await session.waitFor('.page-home', 30_000);
      const home = (await session.execute(`return { lang: document.documentElement.lang,
        notes: document.querySelector('[data-stat="notes"] .stat-number').textContent,
        title: document.querySelector('.page-home h2').textContent };`)) as Record<string, unknown>;
      expect(home).toEqual({ lang: 'de', notes: '1', title: de.home.title });
    } finally {
      await session.close();
    }
  });
});
