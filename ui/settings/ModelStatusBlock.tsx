// The model status block of the settings page: check the chosen model, and
// inside the desktop host download it when it is missing. The download runs
// as a task, so it goes on, with its progress, while the user is elsewhere.

import { useReducer } from 'react';
import { checkModel, downloadModel, IDLE_STATUS, nextModelStatus, type ModelStatus } from '../model/modelStatus';
import { modelStatusView } from '../model/modelStatusView';
import { OllamaProvider } from '../model/ollamaProvider';
import { usePlatform } from '../platform/PlatformContext';
import { Button } from '../shell/elements';
import { useTexts } from '../shell/texts';
import { useTask, useTasks } from '../tasks/TasksContext';
import type { TaskState } from '../tasks/taskStore';

export interface ModelStatusBlockProps {
  readonly endpoint: string;
  /** The tag currently entered; the texts always name it. */
  readonly model: string;
}

/** The task key of a model's download. */
export function modelDownloadKey(model: string): string {
  return `model-download:${model}`;
}

/** The status a download task shows: its progress while it runs, then where it ended. */
function downloadStatus(task: TaskState<ModelStatus, ModelStatus> | undefined): ModelStatus | undefined {
  if (task?.status === 'running') return task.progress;
  if (task?.status === 'done') return task.result;
  // Stopped by the user: how far it had come, for the download started again.
  if (task?.status === 'aborted') return nextModelStatus(task.progress ?? { kind: 'pulling' }, { type: 'pullStopped' });
  return undefined;
}

export function ModelStatusBlock({ endpoint, model }: ModelStatusBlockProps) {
  const platform = usePlatform();
  const tasks = useTasks();
  const downloadKey = modelDownloadKey(model);
  const [checked, dispatch] = useReducer(nextModelStatus, IDLE_STATUS);
  const status = downloadStatus(useTask<ModelStatus, ModelStatus>(downloadKey)) ?? checked;
  const texts = useTexts();
  const view = modelStatusView(status, { model, desktop: platform.mode === 'desktop', texts: texts.modelStatus });

  // Whatever `provider` is set to, the status asks the local server about the entered model.
  const provider = () => new OllamaProvider(platform.models, endpoint, model);
  const check = () => {
    tasks.clear(downloadKey);
    void checkModel(provider(), model, dispatch);
  };
  const download = () => {
    const source = provider();
    tasks.start<ModelStatus, ModelStatus>(downloadKey, async ({ signal, reportProgress }) => {
      let current = status;
      await downloadModel({ listModels: () => source.listModels(), pull: (onProgress) => source.pull(onProgress, signal) }, (event) => {
        current = nextModelStatus(current, event);
        reportProgress(current);
      });
      return current;
    });
  };

  return (
    <div className="model-status">
      <div className="action-row">
        <Button variant="secondary" disabled={view.checkDisabled} onClick={check}>
          {view.checkLabel}
        </Button>
        {view.downloadLabel !== undefined && <Button onClick={download}>{view.downloadLabel}</Button>}
        {view.stoppable === true && (
          <Button variant="ghost" onClick={() => { tasks.abort(downloadKey); }}>
            {texts.common.stop}
          </Button>
        )}
      </div>
      <div role="status" aria-live="polite">
        {view.line && <p className={view.line.tone === 'plain' ? undefined : view.line.tone}>{view.line.text}</p>}
        {view.progress && (
          <>
            <progress max={100} value={view.progress.percent} aria-label={view.progress.label} />
            <p className="muted">{view.progress.caption}</p>
          </>
        )}
      </div>
    </div>
  );
}
