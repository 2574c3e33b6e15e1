// The offline report against one pass of the lexicons' combined pattern over
// every message text, and the model analysis' own work against an instant
// model, in the same run and engine. Prints figures and ratios; no verdict.

import { analyzeDialogWithModel } from '../../dialogs/analysis/analyzeWithModel';
import { buildHeuristicReport } from '../../dialogs/analysis/heuristicReport';
import { CLOSENESS_WORDS, NEED_WORDS, REPAIR_WORDS, RUPTURE_WORDS } from '../../dialogs/analysis/lexicons';
import { lexiconPattern } from '../../dialogs/analysis/testing/lexiconOracle';
import { splitDialogIntoParts } from '../../dialogs/analysis/parts';
import type { DialogImport } from '../../document/types';
import type { ModelProvider } from '../../model/provider';
import { syntheticDialog, type DialogKind } from './syntheticDialog';

export interface BenchHost {
  print(line: string): void;
  /** Milliseconds from a monotonic clock. */
  now(): number;
}

const FRAME_MS = 1000 / 60;
const COMBINED = lexiconPattern([...REPAIR_WORDS, ...RUPTURE_WORDS, ...CLOSENESS_WORDS, ...NEED_WORDS]);

/** The baseline: the combined pattern tested once on every message text. */
function combinedPass(dialog: DialogImport): number {
  let matches = 0;
  for (const message of dialog.parsedMessages) if (COMBINED.test(message.text)) matches++;
  return matches;
}

/** Best of `rounds` timings of `work`, taking turns with the others so a disturbed round does not count. */
function best(host: BenchHost, rounds: number, contenders: Record<string, () => unknown>): Record<string, number> {
  const times: Record<string, number> = {};
  for (let round = 0; round < rounds; round++) {
    for (const [name, work] of Object.entries(contenders)) {
      const start = host.now();
      work();
      const elapsed = host.now() - start;
      times[name] = Math.min(times[name] ?? Infinity, elapsed);
    }
  }
  return times;
}

/**
 * A model that answers at once with answers written before the run, and
 * notes when each call comes, so the analysis' own stretches of work between
 * calls can be timed.
 */
class InstantModel implements ModelProvider {
  readonly id = 'ollama';
  readonly name = 'Instant model';
  readonly callTimes: number[] = [];
  readonly answeredTimes: number[] = [];
  private call = 0;

  constructor(
    private readonly host: BenchHost,
    private readonly answers: readonly string[],
  ) {}

  isAvailable(): Promise<boolean> {
    return Promise.resolve(true);
  }

  generate(): Promise<string> {
    this.callTimes.push(this.host.now());
    const answer = this.answers[Math.min(this.call++, this.answers.length - 1)] ?? '';
    this.answeredTimes.push(this.host.now());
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

/** The analysis' own time: the whole run, and its longest stretch of work between two model calls. */
async function timeModelAnalysis(host: BenchHost, dialog: DialogImport, answers: readonly string[]) {
  const model = new InstantModel(host, answers);
  const start = host.now();
  await analyzeDialogWithModel(dialog, ['conflict'], 'en', model);
  const total = host.now() - start;
  const marks = [start, ...model.callTimes.flatMap((called, index) => [called, model.answeredTimes[index] ?? called]), host.now()];
  const stretches: number[] = [];
  for (let index = 0; index + 1 < marks.length; index += 2) stretches.push((marks[index + 1] ?? 0) - (marks[index] ?? 0));
  return { total, calls: model.callTimes.length, first: stretches[0] ?? 0, longest: Math.max(...stretches), last: stretches.at(-1) ?? 0 };
}

function ms(value: number): string {
  return `${value.toFixed(1).padStart(7)} ms`;
}

export async function runAnalysisBenchmark(host: BenchHost, engine: string, counts: readonly number[]): Promise<void> {
  const offline: Record<string, number> = {};
  for (const kind of ['everyday', 'plain'] as DialogKind[]) {
    for (const count of counts) {
      const dialog = syntheticDialog(count, kind);
      const rounds = count > 200_000 ? 3 : 5;
      const times = best(host, rounds, {
        baseline: () => combinedPass(dialog),
        report: () => buildHeuristicReport(dialog, ['conflict'], 'en'),
      });
      const baseline = times.baseline ?? 0;
      const report = times.report ?? 0;
      offline[`${kind} ${String(count)}`] = report;
      host.print(
        `${engine} offline report, ${kind} dialog of ${String(count)} messages: combined pattern pass ${ms(baseline)}, ` +
          `buildHeuristicReport ${ms(report)} (${(report / baseline).toFixed(2)}x the pass; goal <= 1.5x)`,
      );
    }
  }
  const [small, large] = counts;
  if (small !== undefined && large !== undefined) {
    for (const kind of ['everyday', 'plain']) {
      const ratio = (offline[`${kind} ${String(large)}`] ?? 0) / (offline[`${kind} ${String(small)}`] ?? 1);
      host.print(`${engine} offline report growth, ${kind}: ${String(large)} vs ${String(small)} messages ${ratio.toFixed(2)}x (goal <= ${(1.1 * large / small).toFixed(1)}x)`);
    }
  }

  for (const count of counts) {
    const dialog = syntheticDialog(count, 'everyday');
    const answers = answersFor(dialog);
    let bestRun: Awaited<ReturnType<typeof timeModelAnalysis>> | undefined;
    for (let round = 0; round < 5; round++) {
      const run = await timeModelAnalysis(host, dialog, answers);
      if (bestRun === undefined || run.total < bestRun.total) bestRun = run;
    }
    if (bestRun === undefined) continue;
    const perPart = (bestRun.total - bestRun.first) / 10;
    host.print(
      `${engine} model analysis of ${String(count)} messages (${String(bestRun.calls)} instant calls): own time ${ms(bestRun.total)}; ` +
        `before the first call (split, first prompt) ${ms(bestRun.first)}; longest stretch between calls ${ms(bestRun.longest)} ` +
        `(${(bestRun.longest / FRAME_MS).toFixed(2)} frames; goal < 1); after the last call (merge, quotes) ${ms(bestRun.last)}; ` +
        `mean per part after the first call ${ms(perPart)}`,
    );
  }
}
