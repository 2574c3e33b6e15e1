import { describe, expect, it } from 'vitest';
import { defaultAppData, defaultSettings } from '../../document/defaults';
import type { AppData, DialogReport, DocumentUpdate } from '../../document/types';
import { TaskStore } from '../../tasks/taskStore';
import type { AnalysisProgress } from './analyzeWithModel';
import { DIALOG_ANALYSIS_TASK, startDialogAnalysis } from './analysisTask';
import { dialogOf, partAnswer, ScriptedProvider, texts, transportTo } from './testing/fixtures';

const settings = { ...defaultSettings('en'), provider: 'ollama' };

/** A task store over a document held here, recording every progress value the task shows. */
function storeWithDocument() {
  let data: AppData = defaultAppData();
  const tasks = new TaskStore((update: DocumentUpdate) => { data = update(data); });
  const progress: (AnalysisProgress | undefined)[] = [];
  tasks.subscribe(DIALOG_ANALYSIS_TASK, () => {
    const state = tasks.get<AnalysisProgress, DialogReport>(DIALOG_ANALYSIS_TASK);
    if (state?.status === 'running') progress.push(state.progress);
  });
  return { tasks, progress, document: () => data };
}

async function settled(tasks: TaskStore) {
  for (let turn = 0; turn < 100 && tasks.get(DIALOG_ANALYSIS_TASK)?.status === 'running'; turn++) {
    await new Promise((resolve) => setTimeout(resolve, 0));
  }
  return tasks.get<AnalysisProgress, DialogReport>(DIALOG_ANALYSIS_TASK);
}

describe('startDialogAnalysis', () => {
  it('runs as one task with part progress and stores the dialog with its report when it ends', async () => {
    const { tasks, progress, document } = storeWithDocument();
    const dialog = { ...dialogOf(texts(121)), rawText: 'raw' };
    const model = new ScriptedProvider([partAnswer]);
    expect(startDialogAnalysis(tasks, dialog, ['conflict'], settings, transportTo(model))).toBe(true);
    expect(startDialogAnalysis(tasks, dialog, ['conflict'], settings, transportTo(model))).toBe(false);
    const state = await settled(tasks);
    expect(state?.status).toBe('done');
    const report = state?.status === 'done' ? state.result : undefined;
    expect(progress).toEqual([undefined, { done: 0, total: 2 }, { done: 1, total: 2 }, { done: 2, total: 2 }]);
    expect(document().dialogReports).toEqual([report]);
    expect(document().dialogs.map((stored) => [stored.id, stored.rawText])).toEqual([['dialog_1', undefined]]);
  });

  it('commits nothing when aborted between parts', async () => {
    const { tasks, document } = storeWithDocument();
    const model = new ScriptedProvider([
      (prompt) => {
        tasks.abort(DIALOG_ANALYSIS_TASK);
        return partAnswer(prompt);
      },
    ]);
    startDialogAnalysis(tasks, dialogOf(texts(121)), ['conflict'], settings, transportTo(model));
    expect((await settled(tasks))?.status).toBe('aborted');
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(model.calls).toHaveLength(1);
    expect(document().dialogReports).toEqual([]);
  });
});
