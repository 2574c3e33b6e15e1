// The same figures as chromium.measure.ts in the real desktop window, with
// real key events through WebDriver. Run by bench/selfmap-typing.sh.
import { afterAll, beforeAll, it } from 'vitest';
import { DesktopPages } from '../../e2e/webkit/desktopPages';
import { NivraSession } from '../../e2e/webkit/webdriver';
import { figures, recordedCount, removePlainTextarea, report, showPlainTextarea, startRecording, takeLatencies } from './inPage';
import { KEY_GAP_MS, KEYSTROKES, OPENINGS, median, printLines, TYPED } from './output';
import { mapOf, routeWithNotes } from './typingDocument';

let session: NivraSession;
let pages: DesktopPages;
beforeAll(async () => {
  session = await NivraSession.start();
  await session.settleToEmptyStore();
  pages = new DesktopPages(session);
});
afterAll(async () => { await session.close(); });

async function typeKeys(css: string): Promise<number[]> {
  const target = await session.find(css);
  await session.execute(startRecording);
  for (let index = 0; index < KEYSTROKES; index += 1) {
    await session.sendKeys(target, TYPED[index % TYPED.length] ?? 'a');
    await new Promise((r) => setTimeout(r, KEY_GAP_MS));
  }
  // Every keystroke's frame, however late, is counted.
  const giveUp = Date.now() + 60_000;
  while (((await session.execute(recordedCount)) as number) < KEYSTROKES && Date.now() < giveUp) {
    await new Promise((r) => setTimeout(r, 50));
  }
  return (await session.execute(takeLatencies)) as number[];
}

it('measures typing and opening in the desktop window', async () => {
  await pages.openOn(mapOf(2000));
  await session.execute(showPlainTextarea);
  const plain = figures(await typeKeys('#bench-plain'));
  await session.execute(removePlainTextarea);
  await pages.goTo('selfmap');
  await session.waitFor('.item-card textarea');
  const card = figures(await typeKeys('.item-card textarea'));
  const lines = report('Desktop window', plain, card);

  await pages.openOn(routeWithNotes(1000));
  const openings: number[] = [];
  const homeOpenings: number[] = [];
  for (let run = 0; run < OPENINGS; run += 1) {
    for (const [target, times] of [['sessions', openings], ['home', homeOpenings]] as const) {
      await session.execute(startRecording);
      await pages.goTo(target);
      await pages.until(async () => ((await session.execute(recordedCount)) as number) > 0, 'the opened page', 60_000);
      times.push(...((await session.execute(takeLatencies)) as number[]));
    }
  }
  lines.push(
    `Desktop window: opening the sessions page with 1,000 notes: median ${median(openings).toFixed(1)} ms ` +
      `(home page: ${median(homeOpenings).toFixed(1)} ms, ${(median(openings) / median(homeOpenings)).toFixed(1)}x)`,
  );
  printLines(lines);
});
