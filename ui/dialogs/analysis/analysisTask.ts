// The dialog analysis as a task of the task store: it outlives the page that
// started it, shows "part k of m" through its progress, and stores the
// analysed dialog with its report in one document update when it ends.

import type { DialogFocus, DialogImport, DialogReport } from '../../document/types';
import type { ModelTransport } from '../../model/transport';
import type { TaskStore } from '../../tasks/taskStore';
import { saveAnalysis } from '../updates';
import { analyzeDialog, type AnalysisSettings } from './analyzeDialog';
import type { AnalysisProgress } from './analyzeWithModel';

/** One analysis runs at a time, whichever dialog it reads. */
export const DIALOG_ANALYSIS_TASK = 'dialog-analysis';

/**
 * Starts the analysis of a dialog; false when one is already running. The
 * dialog is stored as it was at the start, with its new report, into the
 * document as it is at the end.
 */
export function startDialogAnalysis(
  tasks: TaskStore,
  dialog: DialogImport,
  focus: readonly DialogFocus[],
  settings: AnalysisSettings,
  transport: ModelTransport,
): boolean {
  return tasks.start<AnalysisProgress, DialogReport>(DIALOG_ANALYSIS_TASK, async ({ signal, reportProgress, commit }) => {
    const report = await analyzeDialog(dialog, focus, settings, transport, {
      signal,
      onProgress: (done, total) => {
        reportProgress({ done, total });
      },
    });
    commit((data) => saveAnalysis(data, dialog, report));
    return report;
  });
}
