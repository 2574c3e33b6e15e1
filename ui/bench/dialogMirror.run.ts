// Parse locally on the Dialog Mirror: a 100,000-message WhatsApp export chosen
// through the file input, from the click on "Parse locally" to the preview
// drawn, in headless Chromium and (when a display and the binary are there)
// in the real window, against `importDialog` alone on the same text in Node
// in the same run. Then the document's save with that dialog stored, next to
// a plain JSON.stringify of the document. Prints figures; no verdict.
import { existsSync } from 'node:fs';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, it } from 'vitest';
import { importDialog } from '../dialogs/importDialog';
import { defaultAppData } from '../document/defaults';
import { saveAppData } from '../document/persistence';
import { MemoryBackend } from '../document/testBackends';
import { ChromiumApp } from '../e2e/chromium/app';
import { nivraBinary, NivraSession } from '../e2e/webkit/webdriver';
import { syntheticWhatsAppExport } from './dialogs/syntheticExport';

const MESSAGES = 100_000;
const RUNS = 3;

/** Clicks "Parse locally" and calls \`done\` with the milliseconds until the preview is drawn. */
const timeParse = `
  const started = performance.now();
  const observer = new MutationObserver(() => {
    if (document.querySelector('.preview-card .preview-stats') === null) return;
    observer.disconnect();
    requestAnimationFrame(() => done(performance.now() - started));
  });
  observer.observe(document.body, { childList: true, subtree: true });
  document.querySelector('.import-card .btn-primary').click();`;
const timeParseInChromium = `new Promise((done) => { ${timeParse} })`;
const timeParseInWindow = `const done = arguments[arguments.length - 1]; ${timeParse}`;

let dir: string;
let file: string;
let text: string;

function median(values: readonly number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)] ?? Number.NaN;
}

function ms(value: number): string {
  return `${value.toFixed(0)} ms`;
}

function importAlone(): number {
  const started = performance.now();
  importDialog(text, 'chat', { deleteRawAfterAnalysis: true, redact: true });
  return performance.now() - started;
}

beforeAll(async () => {
  dir = await mkdtemp(join(tmpdir(), 'nivra-mirror-bench-'));
  file = join(dir, 'chat.txt');
  text = syntheticWhatsAppExport(MESSAGES);
  await writeFile(file, text);
  console.log(`Parse locally, ${String(MESSAGES)} messages (${(text.length / 1e6).toFixed(1)} M characters), median of ${String(RUNS)}`);
});

afterAll(async () => {
  await rm(dir, { recursive: true, force: true });
});

it('Chromium: click to preview against the import alone', async () => {
  const app = await ChromiumApp.start();
  try {
    const page: number[] = [];
    const alone: number[] = [];
    for (let run = 0; run < RUNS; run++) {
      const opened = await app.open();
      await opened.frame.waitUntilShown();
      await opened.frame.goTo('dialogs');
      await opened.page.locator('.dialogs-page').waitFor();
      const chosen = performance.now();
      const chooser = opened.page.waitForEvent('filechooser');
      await opened.page.locator('.import-card input[type="file"]').click();
      await (await chooser).setFiles(file);
      await opened.page.waitForFunction(
        () => document.querySelector<HTMLInputElement>('.import-card input[name="title"]')?.value === 'chat' || document.querySelector('.import-card .error') !== null,
        undefined,
        { timeout: 240_000 },
      );
      console.log(`  Chromium: file chosen to text in the field: ${ms(performance.now() - chosen)}`);
      const refused = await opened.page.locator('.import-card .error').count();
      if (refused > 0) throw new Error(`the file was refused: ${String(await opened.page.locator('.import-card .error').textContent())}`);
      page.push(await opened.page.evaluate<number>(timeParseInChromium));
      alone.push(importAlone());
      await app.closePages();
    }
    const ratio = median(page) / median(alone);
    console.log(`  Chromium: ${ms(median(page))}; importDialog alone (Node, same V8): ${ms(median(alone))}; ratio ${ratio.toFixed(2)}× (goal ≤ 1.3×)`);
  } finally {
    await app.close();
  }
});

it('desktop window: click to preview against the import alone', async () => {
  if (!process.env.DISPLAY || !existsSync(nivraBinary)) {
    console.log('  desktop window: skipped (no display or no built binary)');
    return;
  }
  const session = await NivraSession.start();
  try {
    await session.setScriptTimeout(120_000);
    const page: number[] = [];
    const alone: number[] = [];
    await session.waitFor('.app-shell');
    for (let run = 0; run < RUNS; run++) {
      await session.click(await session.find('.nav-item[data-route="home"]'));
      await session.click(await session.find('.nav-item[data-route="dialogs"]'));
      await session.sendKeys(await session.waitFor('.import-card input[type="file"]'), file);
      while ((await session.execute('return document.querySelector(".import-card input[name=title]").value;')) !== 'chat') {
        await new Promise((r) => setTimeout(r, 50));
      }
      page.push((await session.executeAsync(timeParseInWindow)) as number);
      alone.push(importAlone());
    }
    const ratio = median(page) / median(alone);
    console.log(`  desktop window: ${ms(median(page))}; importDialog alone (Node): ${ms(median(alone))}; ratio ${ratio.toFixed(2)}× (the window runs JavaScriptCore, so this ratio also holds the engine difference)`);
  } finally {
    await session.close();
  }
});

it('saving the document with that dialog stored against JSON.stringify', async () => {
  const dialog = importDialog(text, 'chat', { deleteRawAfterAnalysis: true, redact: true });
  const data = { ...defaultAppData(new Date(), 'en'), dialogs: [dialog] };
  const save: number[] = [];
  const plain: number[] = [];
  for (let run = 0; run < RUNS; run++) {
    let started = performance.now();
    await saveAppData(data, new MemoryBackend('browser'));
    save.push(performance.now() - started);
    started = performance.now();
    JSON.stringify(data);
    plain.push(performance.now() - started);
  }
  console.log(`  document save: ${ms(median(save))}; JSON.stringify alone: ${ms(median(plain))}; ratio ${(median(save) / median(plain)).toFixed(2)}×`);
});
