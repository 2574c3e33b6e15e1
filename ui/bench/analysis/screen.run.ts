// The Dialog Mirror's "Analyze locally" on a pasted export of 500,000
// messages, with the offline heuristics and with the model (the fake Ollama
// server answering every part at once), in headless Chromium and in the real
// window. While the analysis runs and while its result is stored, two probes
// in the page watch its thread (screenProbe.ts); in Chromium a trace of the
// renderer gives every main-thread task. Run by bench/analysis.sh; prints
// figures, no verdict.
import { existsSync } from 'node:fs';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { CDPSession, Page } from 'playwright-core';
import { build } from 'vite';
import { afterAll, beforeAll, it } from 'vitest';
import { splitDialogIntoParts } from '../../dialogs/analysis/parts';
import { importDialog } from '../../dialogs/importDialog';
import { defaultAppData } from '../../document/defaults';
import type { AppData } from '../../document/types';
import { ChromiumApp } from '../../e2e/chromium/app';
import { FakeOllama, type ChatStep } from '../../e2e/fake-ollama';
import { DesktopPages } from '../../e2e/webkit/desktopPages';
import { nivraBinary, NivraSession } from '../../e2e/webkit/webdriver';
import { syntheticWhatsAppExport } from '../dialogs/syntheticExport';
import type { EngineFigures, ThreadFigures } from './screenProbe';

const COUNT = Number(process.env.NIVRA_BENCH_MESSAGES ?? 500_000);
const MODEL = 'llama3.2:3b';
/** How long after the report is drawn the store is watched: the autosave comes 300 ms after a change. */
const STORING_MS = 2000;
const FRAME_MS = 1000 / 60;
/** Pasting, importing and analysing half a million messages twice takes minutes on a busy machine. */
const RUN_TIMEOUT_MS = 30 * 60_000;

type Provider = 'mock' | 'ollama';

let probe: string;
let ollama: FakeOllama;
let answers: ChatStep[];

/** The probe as one classic script. */
async function probeScript(): Promise<string> {
  const folder = await mkdtemp(join(tmpdir(), 'nivra-analysis-probe-'));
  try {
    await build({
      configFile: false,
      logLevel: 'silent',
      build: {
        outDir: folder,
        minify: false,
        lib: { entry: join(import.meta.dirname, 'screenProbe.ts'), formats: ['iife'], name: 'nivraAnalysisProbe', fileName: () => 'probe.js' },
      },
    });
    return await readFile(join(folder, 'probe.js'), 'utf8');
  } finally {
    await rm(folder, { recursive: true, force: true });
  }
}

/** An answer for each of the ten most recent parts, citing its messages, then the merged summary. */
function scriptedAnswers(): ChatStep[] {
  const dialog = importDialog(syntheticWhatsAppExport(COUNT), 'Uploaded dialog', { deleteRawAfterAnalysis: true, redact: true });
  const parts = splitDialogIntoParts(dialog.parsedMessages).slice(-10);
  const steps = parts.map(({ start, end }, index): ChatStep => {
    const evidence = [start + 1, start + 2, end, Math.floor((start + end) / 2), start + 3, end - 1];
    const finding = (title: string) => ({ title: `${title} ${String(index % 3)}`, hypothesis: 'Perhaps.', description: 'A moment.', confidence: 'medium', evidence });
    return {
      content: JSON.stringify({
        summary: `Part ${String(index + 1)} as a hypothesis.`,
        patterns: ['Pursuit', 'Withdrawal', 'Explaining', 'Testing'].map(finding),
        conflictCycles: [{ ...finding('Cycle'), steps: ['One', 'Two'], possibleTrigger: 'Timing', protectiveStrategies: ['Pause'] }],
        needsAndBoundaries: ['Rest', 'Space', 'Clarity'].map((text) => ({ category: 'need', text, whose: 'user', confidence: 'low', evidence })),
        repairMoments: [finding('Sorry')],
        closenessMoments: [finding('Thanks')],
        ruptureMoments: [finding('Cold')],
        communicationNotes: ['Long explanations.'],
        openQuestions: ['What helps?'],
        selfMapItems: [{ category: 'pattern', text: `Explaining ${String(index)}`, confidence: 'low' }],
      }),
    };
  });
  return [...steps, { content: 'One merged summary.' }];
}

function documentFor(provider: Provider): AppData {
  const data = defaultAppData(new Date(), 'en');
  return { ...data, settings: { ...data.settings, provider, ollamaEndpoint: ollama.endpoint, ollamaModel: MODEL } };
}

function ms(value: number): string {
  return `${value.toFixed(1)} ms`;
}

function describeFigures(figures: ThreadFigures, trace?: LongestTask): string {
  const gaps = [...figures.longGaps].sort((a, b) => b[1] - a[1]).slice(0, 6).map(([at, gap]) => `${String(gap)} at +${String(at)}`);
  const longTasks = figures.longTasks === null ? '' : `; long tasks over 50 ms: ${String(figures.longTasks.length)}${figures.longTasks.length > 0 ? ` (longest ${ms(Math.max(...figures.longTasks))})` : ''}`;
  const traced =
    trace === undefined
      ? ''
      : `; longest main-thread task in the trace ${ms(trace.wall)} (${(trace.wall / FRAME_MS).toFixed(2)} frames; goal <= 1), ` +
        `the three longest by the thread's own time ${trace.cpu.map(ms).join(', ') || 'none'}`;
  const stored =
    figures.longestStorageWrite > 0
      ? `; of that, the document written into local storage (browser mode's store, one call) ${ms(figures.longestStorageWrite)}`
      : '';
  return (
    `longest gap between the page's own tasks ${ms(figures.longestTaskGap)} (longest: ${gaps.join(', ') || 'none over a frame'}), ` +
    `longest frame gap ${ms(figures.longestFrameGap)} over ${String(figures.frames)} frames${longTasks}${traced}${stored}`
  );
}

/**
 * The longest main-thread task of a trace by the clock, and the three longest
 * by the thread's own time (which a busy machine does not stretch).
 */
interface LongestTask {
  readonly wall: number;
  readonly cpu: readonly number[];
}

/** A trace of the renderer's main thread; `stop` answers its longest task in milliseconds. */
async function startTrace(cdp: CDPSession): Promise<{ stop: () => Promise<LongestTask> }> {
  const events: { name?: string; ph?: string; dur?: number; tdur?: number; pid?: number; tid?: number; args?: { name?: string } }[] = [];
  cdp.on('Tracing.dataCollected', ({ value }) => { events.push(...(value as typeof events)); });
  await cdp.send('Tracing.start', { transferMode: 'ReportEvents', traceConfig: { includedCategories: ['toplevel', 'disabled-by-default-devtools.timeline'] } });
  return {
    stop: async () => {
      const complete = new Promise((resolve) => cdp.once('Tracing.tracingComplete', resolve));
      await cdp.send('Tracing.end');
      await complete;
      const mainThreads = new Set(events.filter((event) => event.ph === 'M' && event.name === 'thread_name' && event.args?.name === 'CrRendererMain').map((event) => `${String(event.pid)}:${String(event.tid)}`));
      const tasks = events.filter((event) => event.ph === 'X' && (event.name === 'RunTask' || event.name === 'ThreadControllerImpl::RunTask') && mainThreads.has(`${String(event.pid)}:${String(event.tid)}`));
      return {
        wall: Math.max(0, ...tasks.map((event) => (event.dur ?? 0) / 1000)),
        cpu: tasks.map((event) => (event.tdur ?? 0) / 1000).sort((a, b) => b - a).slice(0, 3),
      };
    },
  };
}

beforeAll(async () => {
  probe = await probeScript();
  ollama = await FakeOllama.start();
  answers = scriptedAnswers();
  console.log(`Analyze locally on a pasted export of ${String(COUNT)} messages: the page's thread while the analysis runs and while its result is stored`);
});

afterAll(async () => {
  await ollama.close();
});

async function chromiumRun(app: ChromiumApp, provider: Provider): Promise<void> {
  const opened = await app.open({ storedDocument: JSON.stringify(documentFor(provider)) });
  const page: Page = opened.page;
  await opened.frame.waitUntilShown();
  await opened.frame.goTo('dialogs');
  await page.locator('.dialogs-page').waitFor();
  await page.evaluate(probe);
  await page.evaluate((count) => window.analysisScreenProbe?.importPasted(count), COUNT);
  await page.locator('.preview-card .preview-stats').waitFor({ timeout: 600_000 });
  await page.evaluate(() => window.analysisScreenProbe?.chooseFirstParticipant());
  await ollama.scriptChats(answers);
  const cdp = await page.context().newCDPSession(page);

  let trace = await startTrace(cdp);
  await page.evaluate(() => { window.analysisScreenProbe?.start(); });
  await page.waitForTimeout(STORING_MS);
  const idle = await page.evaluate(() => window.analysisScreenProbe?.stop());
  const idleTrace = await trace.stop();

  trace = await startTrace(cdp);
  await page.evaluate(() => { window.analysisScreenProbe?.start(); });
  const started = performance.now();
  await page.locator('.analyse-button').click();
  await page.locator('.report-card').waitFor({ timeout: 600_000 });
  const took = performance.now() - started;
  const analysing = await page.evaluate(() => window.analysisScreenProbe?.stop());
  const analysingTrace = await trace.stop();

  trace = await startTrace(cdp);
  await page.evaluate(() => { window.analysisScreenProbe?.start(); });
  await page.waitForTimeout(STORING_MS);
  const storing = await page.evaluate(() => window.analysisScreenProbe?.stop());
  const storingTrace = await trace.stop();
  const source = await page.locator('.report-card .eyebrow').first().textContent();
  await cdp.detach();
  await app.closePages();

  if (idle === undefined || analysing === undefined || storing === undefined) throw new Error('the probe did not load');
  console.log(`  Chromium, ${provider === 'mock' ? 'offline heuristics' : 'model (fake Ollama)'}: click to report drawn ${ms(took)} (${source ?? ''})`);
  console.log(`    idle before (${String(STORING_MS)} ms, the baseline): ${describeFigures(idle, idleTrace)}`);
  console.log(`    analysing: ${describeFigures(analysing, analysingTrace)}`);
  console.log(`    storing (${String(STORING_MS)} ms after): ${describeFigures(storing, storingTrace)}`);
}

it('Chromium', async () => {
  const app = await ChromiumApp.start();
  try {
    for (const provider of ['mock', 'ollama'] as const) await chromiumRun(app, provider);
    const opened = await app.open();
    await opened.page.evaluate(probe);
    for (const count of ENGINE_COUNTS) {
      const figures = await opened.page.evaluate((messages) => window.analysisScreenProbe?.engineFigures(messages, 3), count);
      if (figures !== undefined) console.log(describeEngine('Chromium (V8)', figures));
    }
  } finally {
    await app.close();
  }
}, RUN_TIMEOUT_MS);

function describeEngine(where: string, figures: EngineFigures): string {
  return (
    `  ${where}: offline report of an imported export of ${String(figures.messages)} messages ${ms(figures.reportMs)}, ` +
    `its import ${ms(figures.importMs)} (${(figures.reportMs / figures.importMs).toFixed(2)}x the import; goal <= 1.00x); ` +
    `posting the messages to another thread, as a worker would need them: ${ms(figures.postMs)} in one go on the page's thread`
  );
}

const ENGINE_COUNTS = [100_000, 500_000];

async function until(session: NivraSession, script: string, what: string): Promise<void> {
  const giveUp = Date.now() + 600_000;
  while ((await session.execute(script)) !== true) {
    if (Date.now() > giveUp) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

async function windowRun(session: NivraSession, provider: Provider): Promise<void> {
  const pages = new DesktopPages(session);
  await pages.openOn(documentFor(provider));
  await pages.goTo('dialogs');
  await session.waitFor('.dialogs-page');
  await session.execute(probe);
  await session.execute('window.analysisScreenProbe.importPasted(arguments[0]);', COUNT);
  await until(session, 'return document.querySelector(".preview-card .preview-stats") !== null;', 'the preview');
  await session.execute('window.analysisScreenProbe.chooseFirstParticipant();');
  await ollama.scriptChats(answers);

  await session.execute('window.analysisScreenProbe.start();');
  await new Promise((resolve) => setTimeout(resolve, STORING_MS));
  const idle = (await session.execute('return window.analysisScreenProbe.stop();')) as ThreadFigures;

  await session.execute('window.analysisScreenProbe.start();');
  const started = performance.now();
  await session.click(await session.find('.analyse-button'));
  await until(session, 'return document.querySelector(".report-card") !== null;', 'the report');
  const took = performance.now() - started;
  const analysing = (await session.execute('return window.analysisScreenProbe.stop();')) as ThreadFigures;

  await session.execute('window.analysisScreenProbe.start();');
  await new Promise((resolve) => setTimeout(resolve, STORING_MS));
  const storing = (await session.execute('return window.analysisScreenProbe.stop();')) as ThreadFigures;
  const source = await pages.text('.report-card .eyebrow');

  console.log(`  desktop window, ${provider === 'mock' ? 'offline heuristics' : 'model (fake Ollama)'}: click to report drawn ${ms(took)} (${source})`);
  console.log(`    idle before (${String(STORING_MS)} ms, the baseline): ${describeFigures(idle)}`);
  console.log(`    analysing: ${describeFigures(analysing)}`);
  console.log(`    storing (${String(STORING_MS)} ms after): ${describeFigures(storing)}`);
}

it('desktop window', async () => {
  if (!process.env.DISPLAY || !existsSync(nivraBinary)) {
    console.log('  desktop window: skipped (no display or no built binary)');
    return;
  }
  const session = await NivraSession.start();
  try {
    await session.settleToEmptyStore();
    await session.setScriptTimeout(600_000);
    for (const provider of ['mock', 'ollama'] as const) await windowRun(session, provider);
    await session.navigate('nivra://localhost/');
    // The document now holds the long dialog; reading it again takes a while.
    await session.waitFor('.app-shell', 600_000);
    await session.execute(probe);
    for (const count of ENGINE_COUNTS) {
      const figures = (await session.execute('return window.analysisScreenProbe.engineFigures(arguments[0], arguments[1]);', count, 3)) as EngineFigures;
      console.log(describeEngine('desktop window (JavaScriptCore)', figures));
    }
  } finally {
    await session.close();
  }
}, RUN_TIMEOUT_MS);
