import { describe, expect, it } from 'vitest';
import { defaultAppData, defaultSettings } from '../../document/defaults';
import type { AppData, DocumentUpdate } from '../../document/types';
import { TaskStore } from '../../tasks/taskStore';
import { dialogOf, partAnswer, ScriptedProvider, texts, transportTo } from '../analysis/testing/fixtures';
import { ANALYSIS_TASK, startAnalysis, type AnalysisTaskProgress, type AnalysisTaskResult } from './analysisTask';

const start: AppData = { ...defaultAppData(), settings: { ...defaultSettings('en'), provider: 'ollama' } };

/** A task store over a document held here, recording every progress value the task shows. */
function storeWithDocument() {
  let data: AppData = start;
  const tasks = new TaskStore((update: DocumentUpdate) => { data = update(data); });
  const progress: (AnalysisTaskProgress | undefined)[] = [];
  tasks.subscribe(ANALYSIS_TASK, () => {
    const state = tasks.get<AnalysisTaskProgress, AnalysisTaskResult>(ANALYSIS_TASK);
    if (state?.status === 'running') progress.push(state.progress);
  });
  return { tasks, progress, document: () => data };
}

async function settled(tasks: TaskStore) {
  for (let turn = 0; turn < 100 && tasks.get(ANALYSIS_TASK)?.status === 'running'; turn++) {
    await new Promise((resolve) => setTimeout(resolve, 0));
  }
  return tasks.get<AnalysisTaskProgress, AnalysisTaskResult>(ANALYSIS_TASK);
}

describe('startAnalysis', () => {
  it('runs as one task with part progress and stores the dialog with its report when it ends', async () => {
    const { tasks, progress, document } = storeWithDocument();
    const dialog = { ...dialogOf(texts(121)), rawText: 'raw' };
    const model = new ScriptedProvider([partAnswer]);
    expect(startAnalysis(tasks, start, dialog, ['conflict'], transportTo(model))).toBe(true);
    expect(startAnalysis(tasks, start, dialog, ['conflict'], transportTo(model))).toBe(false);
    const state = await settled(tasks);
    expect(state?.status).toBe('done');
    const result = state?.status === 'done' ? state.result : undefined;
    expect(progress).toEqual([undefined, ...[[0, 0], [0, 2], [1, 2], [2, 2]].map(([done, total]) => ({ dialogId: dialog.id, done, total }))]);
    expect(document().dialogReports.map((report) => report.id)).toEqual([result?.reportId]);
    expect(document().dialogs.map((stored) => [stored.id, stored.rawText])).toEqual([['dialog_1', undefined]]);
  });

  it('commits nothing when aborted between parts', async () => {
    const { tasks, document } = storeWithDocument();
    const model = new ScriptedProvider([
      (prompt) => {
        tasks.abort(ANALYSIS_TASK);
        return partAnswer(prompt);
      },
    ]);
    startAnalysis(tasks, start, dialogOf(texts(121)), ['conflict'], transportTo(model));
    expect((await settled(tasks))?.status).toBe('aborted');
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(model.calls).toHaveLength(1);
    expect(document().dialogReports).toEqual([]);
  });
});
