// The dialog analysis in one engine: the offline report of an imported
// export against the import of the same export; the lexicon scanner checked
// against the lexicons' patterns; the longest stretch of work between two
// breaks when the work is paced in slices; and the model analysis' own work
// against an instant model. Prints figures and ratios; no verdict.

import { runPaced, type Pacer } from '../../common/pacing';
import { analyzeDialogWithModel } from '../../dialogs/analysis/analyzeWithModel';
import { buildHeuristicReport, heuristicReportSteps } from '../../dialogs/analysis/heuristicReport';
import { makeLexiconScanner } from '../../dialogs/analysis/lexiconScanner';
import { CLOSENESS_WORDS, NEED_WORDS, REPAIR_WORDS, RUPTURE_WORDS } from '../../dialogs/analysis/lexicons';
import { splitDialogIntoParts } from '../../dialogs/analysis/parts';
import { patternMatcher } from '../../dialogs/analysis/testing/lexiconOracle';
import { importDialog } from '../../dialogs/importDialog';
import type { DialogImport } from '../../document/types';
import type { ModelProvider } from '../../model/provider';
import { syntheticWhatsAppExport } from '../dialogs/syntheticExport';
import { syntheticDialog } from './syntheticDialog';

export interface BenchHost {
  print(line: string): void;
  /** Milliseconds from a monotonic clock. */
  now(): number;
  /** CPU time of the process in milliseconds. */
  cpuNow(): number;
  /** CPU time of the thread running the script, where the engine can tell; else the process's. */
  threadCpuNow(): number;
}

const FRAME_MS = 1000 / 60;
/** The page's slice length (tasks/framePacer.ts). */
const SLICE_MS = 8;
const LEXICONS = [REPAIR_WORDS, RUPTURE_WORDS, CLOSENESS_WORDS, NEED_WORDS];

function ms(value: number): string {
  return `${value.toFixed(1).padStart(7)} ms`;
}

interface Timing {
  wall: number;
  cpu: number;
}

/** Best of `rounds`, taking turns with the others so a disturbed round does not count. */
function race(host: BenchHost, rounds: number, contenders: Record<string, () => unknown>): Record<string, Timing> {
  const times: Record<string, Timing> = {};
  for (let round = 0; round < rounds; round++) {
    for (const [name, work] of Object.entries(contenders)) {
      const wallStart = host.now();
      const cpuStart = host.cpuNow();
      work();
      const cpu = host.cpuNow() - cpuStart;
      const wall = host.now() - wallStart;
      const previous = times[name];
      times[name] = { wall: Math.min(previous?.wall ?? Infinity, wall), cpu: Math.min(previous?.cpu ?? Infinity, cpu) };
    }
  }
  return times;
}

const imported = (text: string) => importDialog(text, 'chat', { deleteRawAfterAnalysis: true, redact: true });

/** The imported export as the screen analyses it: its first participant marked as the user. */
function asAnalysed(dialog: DialogImport): DialogImport {
  return { ...dialog, userParticipantId: dialog.participants[0]?.id ?? '' };
}

/** The offline report of an imported export against that import, in the same engine and run. */
function offlineAgainstImport(host: BenchHost, engine: string, count: number): void {
  const text = syntheticWhatsAppExport(count);
  const dialog = asAnalysed(imported(text));
  const rounds = count > 200_000 ? 3 : 5;
  const times = race(host, rounds, {
    import: () => imported(text),
    report: () => buildHeuristicReport(dialog, ['conflict'], 'en'),
  });
  const importTime = times.import ?? { wall: 0, cpu: 0 };
  const report = times.report ?? { wall: 0, cpu: 0 };
  host.print(
    `${engine} offline report of an imported export, ${String(dialog.parsedMessages.length)} messages (best of ${String(rounds)}): ` +
      `import with redaction wall ${ms(importTime.wall)} cpu ${ms(importTime.cpu)}; buildHeuristicReport wall ${ms(report.wall)} ` +
      `cpu ${ms(report.cpu)} (${(report.wall / importTime.wall).toFixed(2)}x the import by wall, ` +
      `${(report.cpu / importTime.cpu).toFixed(2)}x by cpu; goal <= 1.00x)`,
  );
  // The pattern the report used before the scanner, once, for comparison.
  const oracle = patternMatcher(LEXICONS.flat());
  const start = host.now();
  for (const message of dialog.parsedMessages) oracle(message.text);
  host.print(`${engine}   for comparison, one pass of the lexicons' combined pattern over the same messages: ${ms(host.now() - start)}`);
}

/** Texts whose every message the scanner and the four patterns must read alike. */
function agreement(host: BenchHost, engine: string, dialogs: readonly DialogImport[]): void {
  const scan = makeLexiconScanner(LEXICONS);
  const oracles = LEXICONS.map(patternMatcher);
  let texts = 0;
  let found = 0;
  let differing = 0;
  for (const dialog of dialogs) {
    for (const message of dialog.parsedMessages) {
      const hits = scan(message.text);
      texts++;
      if (hits !== 0) found++;
      oracles.forEach((matches, lexicon) => {
        if (matches(message.text) !== (((hits >> lexicon) & 1) === 1)) differing++;
      });
    }
  }
  host.print(`${engine} lexicon scanner against the lexicons' patterns: ${String(texts)} texts, ${String(found)} with words, ${String(differing)} differing answers (must be 0)`);
}

/** A slice of paced work: how long it ran by the clock, and how much of its thread's time it used. */
interface Slice {
  readonly wall: number;
  readonly cpu: number;
}

/**
 * A pacer by the host's clock that gives way at once and notes each slice.
 * Its thread's time shows the work a slice did even when a busy machine
 * holds the thread back and stretches the slice by the clock.
 */
class RecordingPacer implements Pacer {
  readonly slices: Slice[] = [];
  private started: number;
  private startedCpu: number;

  constructor(private readonly host: BenchHost) {
    this.started = host.now();
    this.startedCpu = host.threadCpuNow();
  }

  due(): boolean {
    return this.host.now() - this.started >= SLICE_MS;
  }

  pause(): Promise<void> {
    this.mark();
    return Promise.resolve();
  }

  /** Ends the running slice, as a break or the end of the work does. */
  mark(): void {
    const now = this.host.now();
    const cpu = this.host.threadCpuNow();
    this.slices.push({ wall: now - this.started, cpu: cpu - this.startedCpu });
    this.started = now;
    this.startedCpu = cpu;
  }

  longest(of: keyof Slice): number {
    return Math.max(...this.slices.map((slice) => slice[of]));
  }
}

async function pacedOffline(host: BenchHost, engine: string, dialog: DialogImport): Promise<void> {
  let best: { total: number; wall: number; cpu: number; slices: number; overFrame: number } | undefined;
  for (let round = 0; round < 3; round++) {
    const pacer = new RecordingPacer(host);
    const start = host.now();
    await runPaced(heuristicReportSteps(dialog, ['conflict'], 'en'), pacer);
    pacer.mark();
    const run = {
      total: host.now() - start,
      wall: pacer.longest('wall'),
      cpu: pacer.longest('cpu'),
      slices: pacer.slices.length,
      overFrame: pacer.slices.filter((slice) => slice.wall > FRAME_MS).length,
    };
    if (best === undefined || run.wall < best.wall) best = run;
  }
  if (best === undefined) return;
  host.print(
    `${engine} offline report in slices of ${String(SLICE_MS)} ms, ${String(dialog.parsedMessages.length)} messages: ${String(best.slices)} slices, ` +
      `longest ${ms(best.wall)} by the clock (${(best.wall / FRAME_MS).toFixed(2)} frames; goal <= 1; ${String(best.overFrame)} over a frame), ` +
      `${ms(best.cpu)} by its thread's time; all ${ms(best.total)}`,
  );
}

/**
 * A model that answers at once with answers written before the run, and
 * notes when each call comes, so the analysis' own stretches of work between
 * calls can be timed.
 */
class InstantModel implements ModelProvider {
  readonly id = 'ollama';
  readonly name = 'Instant model';
  private call = 0;

  constructor(
    private readonly answers: readonly string[],
    private readonly onCall: () => void,
  ) {}

  isAvailable(): Promise<boolean> {
    return Promise.resolve(true);
  }

  generate(): Promise<string> {
    this.onCall();
    const answer = this.answers[Math.min(this.call++, this.answers.length - 1)] ?? '';
    return Promise.resolve(answer);
  }
}

/** A full answer for every analysed part, citing its messages, then the merged summary. */
function answersFor(dialog: DialogImport): string[] {
  const parts = splitDialogIntoParts(dialog.parsedMessages).slice(-10);
  const answers = parts.map(({ start, end }, index) => {
    const evidence = [start + 1, start + 2, end, Math.floor((start + end) / 2), start + 3, end - 1];
    const finding = (title: string) => ({ title: `${title} ${String(index % 3)}`, hypothesis: 'Perhaps something repeats here.', description: 'A moment.', confidence: 'medium', evidence });
    return JSON.stringify({
      summary: 'A gentle summary of this part of the dialog, held as a hypothesis. '.repeat(6),
      patterns: ['Pursuit', 'Withdrawal', 'Explaining', 'Testing'].map(finding),
      conflictCycles: ['Cycle', 'Loop'].map((title) => ({ ...finding(title), steps: ['One', 'Two', 'Three'], possibleTrigger: 'Timing', protectiveStrategies: ['Pause'] })),
      needsAndBoundaries: ['Rest', 'Space', 'Clarity', 'Time', 'Care'].map((text) => ({ category: 'need', text, whose: 'user', confidence: 'low', evidence })),
      repairMoments: ['Sorry', 'Softening', 'Humour'].map(finding),
      closenessMoments: ['Thanks', 'Warmth', 'Care'].map(finding),
      ruptureMoments: ['Cold', 'Never', 'Silence'].map(finding),
      communicationNotes: ['Long explanations.', 'Quick replies.', 'Many questions.', 'Late answers.'],
      openQuestions: ['What is needed?', 'What helps?', 'Who starts?', 'When to pause?', 'What repeats?'],
      selfMapItems: [{ category: 'pattern', text: `Explaining ${String(index)}`, confidence: 'low' }],
    });
  });
  return [...answers, 'One merged summary of the whole dialog, in a few sentences.'];
}

/**
 * The analysis' own time against an instant model, and its longest stretch
 * of work: between two model calls, or, when paced, between two breaks.
 */
async function timeModelAnalysis(host: BenchHost, dialog: DialogImport, answers: readonly string[], paced: boolean) {
  const pacer = new RecordingPacer(host);
  let calls = 0;
  const model = new InstantModel(answers, () => {
    calls++;
    pacer.mark();
  });
  const start = host.now();
  await analyzeDialogWithModel(dialog, ['conflict'], 'en', model, paced ? { pacer } : {});
  pacer.mark();
  return { total: host.now() - start, calls, longest: pacer.longest('wall'), longestCpu: pacer.longest('cpu') };
}

async function modelAnalysis(host: BenchHost, engine: string, count: number): Promise<void> {
  const dialog = syntheticDialog(count, 'everyday');
  const answers = answersFor(dialog);
  for (const paced of [false, true]) {
    let best: Awaited<ReturnType<typeof timeModelAnalysis>> | undefined;
    for (let round = 0; round < 5; round++) {
      const run = await timeModelAnalysis(host, dialog, answers, paced);
      if (best === undefined || run.longest < best.longest) best = run;
    }
    if (best === undefined) continue;
    host.print(
      `${engine} model analysis of ${String(count)} messages (${String(best.calls)} instant calls)${paced ? `, in slices of ${String(SLICE_MS)} ms` : ', in one go'}: ` +
        `own time ${ms(best.total)}; longest stretch of work ${ms(best.longest)} by the clock (${(best.longest / FRAME_MS).toFixed(2)} frames; goal <= 1), ` +
        `${ms(best.longestCpu)} by its thread's time`,
    );
  }
}

export async function runAnalysisBenchmark(host: BenchHost, engine: string, counts: readonly number[]): Promise<void> {
  for (const count of counts) offlineAgainstImport(host, engine, count);
  agreement(host, engine, [syntheticDialog(50_000, 'everyday'), imported(syntheticWhatsAppExport(20_000))]);
  for (const count of counts) await pacedOffline(host, engine, asAnalysed(imported(syntheticWhatsAppExport(count))));
  for (const count of counts) await modelAnalysis(host, engine, count);
}
