// Search in the page, in headless Chromium and in the real window (real X key
// presses from xdotool): the index built after the benchmark document is
// opened, against parsing that document's text in the same page; the longest
// slice of the build; and each keystroke of five-letter queries typed into
// the search field, key sent to the end of the frame that shows its results,
// against the same keys typed into a plain textarea on the same page.
// The results are drawn in the same task as the key's input event (never
// deferred), so the frame after the key shows the results of what was typed.
// Run by bench/search.sh; prints figures, never fails on speed.
import { afterAll, it } from 'vitest';
import type { BenchDriver } from '../typing/drivers';
import { ChromiumDriver, WindowDriver } from '../typing/drivers';
import { centreOf, recordedCount, removePlainTextarea, showPlainTextarea, startRecording, takeSamples } from '../typing/inPage';
import { figureLine, figures, printLines, ratioLine, type Figures } from '../typing/output';
import { searchBenchDocument } from './benchDocument';

/** ASCII queries, so that xdotool types them as single key presses. */
const QUERIES = ['tired', 'arbei', 'karom', 'maybe'];
const ROUNDS = Number(process.env.NIVRA_BENCH_SEARCH_ROUNDS ?? '6');
/** A typist's pause between keys. */
const GAP_MS = 120;

const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/** Types the queries letter by letter into what has focus (`clear` empties it first); answers each key's time to its frame. */
async function typeQueries(driver: BenchDriver, clear: () => Promise<void>): Promise<Figures> {
  const times: number[] = [];
  for (let round = 0; round < ROUNDS; round += 1) {
    for (const query of QUERIES) {
      await clear();
      await driver.run(startRecording);
      const sent: number[] = [];
      for (const letter of query) {
        sent.push(await driver.pressKey(letter));
        await pause(GAP_MS);
      }
      const giveUp = Date.now() + 60_000;
      while (((await driver.run(recordedCount)) as number) < query.length && Date.now() < giveUp) await pause(20);
      const samples = (await driver.run(takeSamples)) as [number, number, number][];
      samples.forEach(([, , frame], index) => times.push(frame - (sent[index] ?? Number.NaN)));
    }
  }
  return figures(times);
}

async function measure(driver: BenchDriver): Promise<string[]> {
  await driver.openOn(searchBenchDocument());
  const giveUp = Date.now() + 300_000;
  while (((await driver.run('return window.__nivraSearch.building || window.__nivraSearch.counts.live === 0;')) as boolean) && Date.now() < giveUp) await pause(100);
  const build = (await driver.run('return window.__nivraSearch.figures;')) as { lastBuildMs: number; longestSliceMs: number; slices: number; away: boolean };
  const parse = (await driver.run(`
    const text = JSON.stringify(window.__nivraKeeper.state.data);
    const times = [];
    for (let round = 0; round < 3; round += 1) { const start = performance.now(); JSON.parse(text); times.push(performance.now() - start); }
    return [text.length, times.sort((a, b) => a - b)[1]];`)) as [number, number];
  const lines = [
    `${driver.name}: search index of a ${(parse[0] / 1e6).toFixed(1)} MB document (1,000 notes with reflections, 2,000 items, 100,000 messages)`,
    `  parsing the document's text in the page (baseline)  ${parse[1].toFixed(1)} ms`,
    `  index build after the document opened, ${build.away ? 'words read in a worker, the page' : 'on the page'} in ${String(build.slices)} slices  ${build.lastBuildMs.toFixed(1)} ms (${(build.lastBuildMs / parse[1]).toFixed(2)}x the parse; goal <= 1x the load), longest slice ${build.longestSliceMs.toFixed(1)} ms (goal <= 16 ms)`,
  ];

  await driver.run(showPlainTextarea);
  const plain = await typeQueries(driver, () => driver.run(`const plain = document.getElementById('bench-plain'); plain.value = ''; plain.focus();`).then(() => undefined));
  await driver.run(removePlainTextarea);
  const [x, y] = (await driver.run(centreOf, '.search-input')) as [number, number];
  await driver.clickAt(x, y);
  await pause(200);
  const field = await typeQueries(driver, async () => {
    await driver.run(`
      const field = document.querySelector('.search-input');
      const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
      setter.call(field, '');
      field.dispatchEvent(new Event('input', { bubbles: true }));
      field.focus();`);
    await pause(200);
  });
  lines.push(
    `  key sent to the end of its next frame, ${String(field.count)} keystrokes ${String(GAP_MS)} ms apart (goal: p95 <= 16 ms)`,
    figureLine('plain textarea on the same page', plain),
    ratioLine('search field, results drawn', field, plain),
  );
  return lines;
}

const drivers: BenchDriver[] = [];
afterAll(async () => {
  for (const driver of drivers) await driver.close();
});

it('measures search in Chromium and in the desktop window', async () => {
  const chromium = await ChromiumDriver.start();
  drivers.push(chromium);
  printLines(await measure(chromium));
  if (process.env.NIVRA_BINARY !== undefined) {
    const window = await WindowDriver.start();
    drivers.push(window);
    printLines(await measure(window));
  }
});
