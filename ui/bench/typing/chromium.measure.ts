// Typing into a Self Map card with 2,000 items against a plain textarea, and
// opening the sessions page with 1,000 notes, in headless Chromium (browser
// mode). Run by bench/selfmap-typing.sh; prints figures, never fails on speed.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, it } from 'vitest';
import { ChromiumApp } from '../../e2e/chromium/app';
import { figures, recordedCount, removePlainTextarea, report, showPlainTextarea, startRecording, takeLatencies } from './inPage';
import { KEY_GAP_MS, KEYSTROKES, OPENINGS, median, printLines, TYPED } from './output';
import { mapOf, routeWithNotes } from './typingDocument';

let app: ChromiumApp;
beforeAll(async () => { app = await ChromiumApp.start(); });
afterAll(async () => { await app.close(); });

async function typeKeys(page: Page): Promise<number[]> {
  await page.evaluate(startRecording);
  for (let index = 0; index < KEYSTROKES; index += 1) {
    await page.keyboard.press(TYPED[index % TYPED.length] === ' ' ? 'Space' : (TYPED[index % TYPED.length] ?? 'a'));
    await page.waitForTimeout(KEY_GAP_MS);
  }
  // Every keystroke's frame, however late, is counted.
  await page.waitForFunction(`(() => { ${recordedCount} })() >= ${String(KEYSTROKES)}`, undefined, { timeout: 60_000 });
  return page.evaluate<number[]>(`(() => { ${takeLatencies} })()`);
}

it('measures typing and opening in Chromium', async () => {
  const { page, frame } = await app.open({ storedDocument: JSON.stringify(mapOf(2000)) });
  await frame.waitUntilShown();
  await page.evaluate(showPlainTextarea);
  const plain = figures(await typeKeys(page));
  await page.evaluate(removePlainTextarea);
  await frame.goTo('selfmap');
  await page.locator('.item-card textarea').first().click();
  await page.locator('.item-card textarea').first().press('Control+End');
  const card = figures(await typeKeys(page));
  const lines = report('Chromium', plain, card);

  const route = await app.open({ storedDocument: JSON.stringify(routeWithNotes(1000)) });
  await route.frame.waitUntilShown();
  const openings: number[] = [];
  const homeOpenings: number[] = [];
  for (let run = 0; run < OPENINGS; run += 1) {
    for (const [target, times] of [['sessions', openings], ['home', homeOpenings]] as const) {
      await route.page.evaluate(startRecording);
      await route.frame.goTo(target);
      await route.page.waitForFunction(`(() => { ${recordedCount} })() > 0`, undefined, { timeout: 60_000 });
      times.push(...(await route.page.evaluate<number[]>(`(() => { ${takeLatencies} })()`)));
    }
  }
  lines.push(
    `Chromium: opening the sessions page with 1,000 notes: median ${median(openings).toFixed(1)} ms ` +
      `(home page: ${median(homeOpenings).toFixed(1)} ms, ${(median(openings) / median(homeOpenings)).toFixed(1)}x)`,
  );
  printLines(lines);
});
