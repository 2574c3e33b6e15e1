// The screen's dialog analysis as a task of the page's task store, so it goes
// on while the user visits other pages. The dialog is stored as it was when
// the analysis started, together with its report, when the analysis ends;
// the progress names the dialog, and a delete of that dialog meanwhile wins.

import { runPaced, type Pacer } from '../../common/pacing';
import { prepareJsonTextSteps } from '../../document/jsonText';
import type { AppData, DialogFocus, DialogImport, Settings } from '../../document/types';
import type { ModelTransport } from '../../model/transport';
import { framePacer } from '../../tasks/framePacer';
import type { TaskStore } from '../../tasks/taskStore';
import { analyzeDialog } from '../analysis/analyzeDialog';
import { analysedForm, storeFinishedAnalysis } from '../updates';

/** One analysis at a time, whichever dialog it is for. */
export const ANALYSIS_TASK = 'dialog-analysis';

export interface AnalysisTaskProgress {
  readonly dialogId: string;
  readonly done: number;
  readonly total: number;
}

export interface AnalysisTaskResult {
  readonly dialogId: string;
  readonly reportId: string;
}

/**
 * Starts the analysis unless one is running. A long dialog is read in slices
 * that leave the page time to draw; `pacer` says when to give way.
 */
export function startAnalysis(
  tasks: TaskStore,
  data: AppData,
  dialog: DialogImport,
  focus: readonly DialogFocus[],
  transport: ModelTransport,
  pacer: Pacer = framePacer(),
): boolean {
  const settings: Settings = data.settings;
  const storedAtStart = data.dialogs.some((stored) => stored.id === dialog.id);
  const chosenFocus: readonly DialogFocus[] = focus.length > 0 ? focus : ['repeated_patterns'];
  return tasks.start<AnalysisTaskProgress, AnalysisTaskResult>(ANALYSIS_TASK, async ({ signal, reportProgress, commit }) => {
    reportProgress({ dialogId: dialog.id, done: 0, total: 0 });
    const report = await analyzeDialog(dialog, chosenFocus, settings, transport, {
      signal,
      onProgress: (done, total) => { reportProgress({ dialogId: dialog.id, done, total }); },
      pacer,
    });
    // The save that follows would write a long dialog's text in one go; it is
    // written here, in slices, unless the document holds this dialog already.
    const stored = analysedForm(dialog);
    if (!data.dialogs.includes(stored)) await runPaced(prepareJsonTextSteps(stored), pacer, signal);
    commit((current) => storeFinishedAnalysis(current, stored, report, storedAtStart));
    return { dialogId: dialog.id, reportId: report.id };
  });
}
