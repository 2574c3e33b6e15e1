// The choice between the local model and the offline heuristics. The model
// analysis runs unless the settings choose the offline provider; when it
// fails, the offline report stands in with a notice, so a report always comes.

import type { DialogFocus, DialogReport, Settings } from '../../document/types';
import { textsFor } from '../../i18n/languages';
import { selectProvider } from '../../model/selectProvider';
import type { ModelTransport } from '../../model/transport';
import { analyzeDialogWithModel, type AnalysedDialog, type AnalysisOptions } from './analyzeWithModel';
import { runPaced } from '../../common/pacing';
import { heuristicReportSteps } from './heuristicReport';

export type AnalysisSettings = Pick<Settings, 'provider' | 'ollamaEndpoint' | 'ollamaModel' | 'language'>;

/**
 * What the offline notice says about a failure: the message of an error the
 * page raised. The desktop host's failures arrive as its own plain text and
 * are not repeated, nor are values that are no error at all.
 */
export function failureReason(failure: unknown): string {
  return failure instanceof Error && failure.name !== 'HostCommandError' ? failure.message : '';
}

/**
 * The report of a dialog, asking the model through the page's transport.
 * Only stopping through the signal makes it fail; progress is reported only
 * while the model analyses. With a pacer, reading a long dialog gives way to
 * the page now and then.
 */
export async function analyzeDialog(
  dialog: AnalysedDialog,
  focus: readonly DialogFocus[],
  settings: AnalysisSettings,
  transport: ModelTransport,
  options: AnalysisOptions = {},
): Promise<DialogReport> {
  const { language } = settings;
  const { pacer, signal } = options;
  const heuristicReport = () => runPaced(heuristicReportSteps(dialog, focus, language), pacer, signal);
  const provider = selectProvider(settings, transport);
  // Any provider setting other than the local model means the offline placeholder.
  if (provider.id === 'mock') return heuristicReport();
  try {
    return await analyzeDialogWithModel(dialog, focus, language, provider, options);
  } catch (failure) {
    signal?.throwIfAborted();
    const report = await heuristicReport();
    const notice = textsFor(language).engine.offlineReport({ error: failureReason(failure) });
    return { ...report, summary: `${report.summary}\n\n${notice}`.trim() };
  }
}
