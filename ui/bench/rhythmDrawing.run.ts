// Drawing the rhythm picture of a 500,000-message WhatsApp export on the
// Dialog Mirror, in headless Chromium and in the real window: the text is
// made inside the page and put into the paste field, "Parse locally" is
// clicked, and from the moment the rhythm card is in the page (its figures
// counted) until the last chart is drawn, a heartbeat on a message channel
// records how long the page's main thread was held between its beats. The
// same heartbeat on the idle page in the same run is the baseline. Prints
// figures; no verdict.
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterAll, beforeAll, it } from 'vitest';
import { ChromiumApp } from '../e2e/chromium/app';
import { nivraBinary, NivraSession } from '../e2e/webkit/webdriver';

/** NIVRA_BENCH_MESSAGES sets another size, for a quick look on a busy machine. */
const MESSAGES = Number(process.env.NIVRA_BENCH_MESSAGES ?? 500_000);
/** Making, importing and counting half a million messages takes minutes on a busy machine. */
const LONG = 1_200_000;
const here = dirname(fileURLToPath(import.meta.url));

interface Beats {
  /** Longest gap between heartbeats, ms. */
  readonly longest: number;
  /** Gaps over 16 ms. */
  readonly over16: number;
  readonly beats: number;
  /** From the click to the rhythm card in the page (import and figures), ms. */
  readonly toFigures: number;
  /** From the rhythm card to the last chart, ms. */
  readonly drawing: number;
}

let dir: string;
let syntheticScript: string;

/** Puts the export into the paste field as typing would, React's listener included. */
const fillField = (count: number) => `
  const text = nivraSyntheticExport(${String(count)});
  const field = document.querySelector('.import-card textarea[name="paste"]');
  Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set.call(field, text);
  field.dispatchEvent(new Event('input', { bubbles: true }));
  return text.length;`;

/** Heartbeats for a while on the page as it is: the noise floor of this machine. */
const idleBeats = `
  const gaps = [];
  let last;
  const channel = new MessageChannel();
  const until = performance.now() + 2000;
  channel.port1.onmessage = () => {
    const now = performance.now();
    if (last !== undefined) gaps.push(now - last);
    last = now;
    if (now < until) channel.port2.postMessage(0);
    else done({ longest: Math.max(...gaps), over16: gaps.filter((gap) => gap > 16).length, beats: gaps.length, toFigures: 0, drawing: 0 });
  };
  channel.port2.postMessage(0);`;

/** Clicks "Parse locally" and beats from the rhythm card's arrival until the last chart is drawn. */
const drawingBeats = `
  const gaps = [];
  let last;
  let stopAt;
  let cardAt;
  let drawnAt;
  const channel = new MessageChannel();
  channel.port1.onmessage = () => {
    const now = performance.now();
    if (last !== undefined) gaps.push(now - last);
    last = now;
    if (drawnAt === undefined && document.querySelector('.rhythm-card .length-figure') !== null) {
      drawnAt = now;
      stopAt = now + 300;
    }
    if (stopAt === undefined || now < stopAt) channel.port2.postMessage(0);
    else done({
      longest: Math.max(...gaps), over16: gaps.filter((gap) => gap > 16).length, beats: gaps.length,
      toFigures: cardAt - clicked, drawing: drawnAt - cardAt,
    });
  };
  const observer = new MutationObserver(() => {
    if (document.querySelector('.rhythm-card') === null) return;
    observer.disconnect();
    cardAt = performance.now();
    channel.port2.postMessage(0);
  });
  observer.observe(document.body, { childList: true, subtree: true });
  const clicked = performance.now();
  document.querySelector('.import-card .btn-primary').click();`;

function line(where: string, idle: Beats, drawing: Beats): string {
  return (
    `  ${where}: click to figures ${drawing.toFigures.toFixed(0)} ms; drawing ${drawing.drawing.toFixed(0)} ms in ${String(drawing.beats)} beats, ` +
    `longest task ${drawing.longest.toFixed(1)} ms, ${String(drawing.over16)} over 16 ms (goal 0); ` +
    `idle page baseline: longest ${idle.longest.toFixed(1)} ms, ${String(idle.over16)} over 16 ms in ${String(idle.beats)} beats`
  );
}

beforeAll(async () => {
  dir = await mkdtemp(join(tmpdir(), 'nivra-rhythm-bench-'));
  execFileSync('npx', ['vite', 'build', '--logLevel', 'error', '--config', join(here, 'dialogs/synthetic.vite.config.ts'), '--outDir', dir], {
    cwd: join(here, '..'),
    stdio: 'inherit',
  });
  syntheticScript = readFileSync(join(dir, 'synthetic-export.js'), 'utf8');
  console.log(`Rhythm picture of ${String(MESSAGES)} messages: main-thread tasks after the figures are counted`);
});

afterAll(async () => {
  await rm(dir, { recursive: true, force: true });
});

it('Chromium', async () => {
  const app = await ChromiumApp.start();
  try {
    const opened = await app.open();
    await opened.frame.waitUntilShown();
    await opened.frame.goTo('dialogs');
    await opened.page.locator('.dialogs-page').waitFor();
    await opened.page.evaluate(syntheticScript);
    await opened.page.evaluate(`(() => { ${fillField(MESSAGES)} })()`);
    const idle = await opened.page.evaluate<Beats>(`new Promise((done) => { ${idleBeats} })`);
    const drawing = await opened.page.evaluate<Beats>(`new Promise((done) => { ${drawingBeats} })`);
    console.log(line('Chromium', idle, drawing));
  } finally {
    await app.close();
  }
}, LONG);

it('desktop window', async () => {
  if (!process.env.DISPLAY || !existsSync(nivraBinary)) {
    console.log('  desktop window: skipped (no display or no built binary)');
    return;
  }
  const session = await NivraSession.start();
  try {
    await session.setScriptTimeout(LONG);
    await session.waitFor('.app-shell');
    await session.click(await session.find('.nav-item[data-route="dialogs"]'));
    await session.waitFor('.import-card textarea');
    await session.execute(`${syntheticScript}; ${fillField(MESSAGES)}`);
    const idle = (await session.executeAsync(`const done = arguments[arguments.length - 1]; ${idleBeats}`)) as Beats;
    const drawing = (await session.executeAsync(`const done = arguments[arguments.length - 1]; ${drawingBeats}`)) as Beats;
    console.log(line('desktop window', idle, drawing));
  } finally {
    await session.close();
  }
}, LONG);
