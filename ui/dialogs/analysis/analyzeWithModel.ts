// A dialog analysed by the local model: the most recent parts, one call each,
// strictly one after another; each answer sanitised, the parts merged, one
// more call for a single summary, and the cited messages quoted.

import { runPaced, type Pacer } from '../../common/pacing';
import { evidenceQuoteSteps } from '../../document/evidence';
import { makeId } from '../../document/ids';
import type { DialogFocus, DialogImport, DialogReport } from '../../document/types';
import type { Language } from '../../i18n/languages';
import { extractJsonObject } from '../../model/answers';
import { fitsContext } from '../../model/contextGuard';
import type { GenerateOptions, ModelProvider } from '../../model/provider';
import { mergeDialogParts } from './merge';
import { recentPartsThatFit } from './fitParts';
import { failedPartsNotice, recentPartsNotice } from './notices';
import { splitSteps } from './parts';
import { buildDialogPartPrompt, buildSummaryMergePrompt } from './prompts';
import { DIALOG_REPORT_SCHEMA } from './reportSchema';
import { sanitizeDialogPart, type SanitizedPart } from './sanitize';

export const NO_MESSAGES_MESSAGE = 'This dialog has no messages to analyse.';
export const INVALID_JSON_MESSAGE = 'The model did not return valid JSON.';

/** Only the most recent parts are analysed, so an analysis makes at most 11 calls. */
export const ANALYSED_PART_LIMIT = 10;

const PART_OPTIONS: GenerateOptions = {
  temperature: 0.2,
  maxTokens: 2000,
  contextTokens: 8192,
  jsonSchema: DIALOG_REPORT_SCHEMA,
};
const SUMMARY_OPTIONS: GenerateOptions = { temperature: 0.2, maxTokens: 400, contextTokens: 8192 };

/** Parts handled so far of those to analyse. */
export interface AnalysisProgress {
  readonly done: number;
  readonly total: number;
}

export interface AnalysisOptions {
  /** Stops the analysis between calls and is handed to every call. */
  readonly signal?: AbortSignal;
  /** Called before each part and once after the last one. */
  readonly onProgress?: (done: number, total: number) => void;
  /** Lets the page draw between pieces of the work on a long dialog; without one the work runs in one go. */
  readonly pacer?: Pacer;
}

export type AnalysedDialog = Pick<
  DialogImport,
  'id' | 'title' | 'parsedMessages' | 'participants' | 'userParticipantId'
>;

function withSignal(options: GenerateOptions, signal: AbortSignal | undefined): GenerateOptions {
  return signal === undefined ? options : { ...options, signal };
}

/** The summaries of the parts joined by the model into one; a failed call leaves them joined as they are. */
async function mergedSummary(
  summaries: readonly string[],
  language: Language,
  provider: ModelProvider,
  signal: AbortSignal | undefined,
): Promise<string> {
  if (summaries.length < 2) return summaries[0] ?? '';
  signal?.throwIfAborted();
  try {
    const answer = await provider.generate(buildSummaryMergePrompt(summaries, language), withSignal(SUMMARY_OPTIONS, signal));
    return answer.trim();
  } catch {
    signal?.throwIfAborted();
    return summaries.join('\n\n');
  }
}

/**
 * The model's report of a dialog. Fails when the dialog has no messages and,
 * unchanged, when the first analysed part fails; a later part that fails is
 * left out and named in the summary.
 */
export async function analyzeDialogWithModel(
  dialog: AnalysedDialog,
  focus: readonly DialogFocus[],
  language: Language,
  provider: ModelProvider,
  options: AnalysisOptions = {},
): Promise<DialogReport> {
  const { signal, onProgress, pacer } = options;
  const messages = dialog.parsedMessages;
  if (messages.length === 0) throw new Error(NO_MESSAGES_MESSAGE);

  const allParts = await runPaced(splitSteps(messages), pacer, signal);
  const parts = await recentPartsThatFit(allParts, ANALYSED_PART_LIMIT, (part) =>
    fitsContext(provider, buildDialogPartPrompt(dialog, focus, part, undefined, language), withSignal(PART_OPTIONS, signal)),
  );
  const count = parts.length;
  const reportId = makeId('report');
  const analysed: SanitizedPart[] = [];
  let failed = 0;

  for (const [index, part] of parts.entries()) {
    signal?.throwIfAborted();
    onProgress?.(index, count);
    const position = count > 1 ? { number: index + 1, count } : undefined;
    try {
      const prompt = buildDialogPartPrompt(dialog, focus, part, position, language);
      const answer = extractJsonObject(await provider.generate(prompt, withSignal(PART_OPTIONS, signal)));
      if (answer === undefined) throw new Error(INVALID_JSON_MESSAGE);
      analysed.push(sanitizeDialogPart(answer, part, messages, reportId));
    } catch (failure) {
      signal?.throwIfAborted();
      if (index === 0) throw failure;
      failed++;
    }
  }
  onProgress?.(count, count);

  const findings = mergeDialogParts(analysed);
  const summaries = analysed.map((part) => part.summary).filter((summary) => summary !== '');
  let summary = await mergedSummary(summaries, language, provider, signal);
  const firstPart = parts[0];
  if (firstPart !== undefined && firstPart.start > 0) {
    summary = `${recentPartsNotice(language, messages.length, firstPart.start + 1)}\n\n${summary}`;
  }
  if (failed > 0) summary = `${summary}\n\n${failedPartsNotice(language, failed, count)}`;

  const report = {
    id: reportId,
    dialogImportId: dialog.id,
    focus: [...focus],
    title: `Dialog Mirror · ${dialog.title}`,
    summary,
    ...findings,
    createdAt: new Date().toISOString(),
    source: 'llm' as const,
  };
  return { ...report, evidenceQuotes: await runPaced(evidenceQuoteSteps(report, dialog), pacer, signal) };
}
