// The model status block of the settings page: check the chosen model, and
// inside the desktop host download it when it is missing.

import { useReducer } from 'react';
import { hasDesktopHost } from '../page/host';
import { checkModel, downloadModel, IDLE_STATUS, nextModelStatus } from './modelStatus';
import { modelStatusView, type ModelStatusTexts } from './modelStatusView';
import { OllamaProvider } from './ollamaProvider';

export interface ModelStatusBlockProps {
  readonly endpoint: string;
  readonly model: string;
  readonly texts: ModelStatusTexts;
}

export function ModelStatusBlock({ endpoint, model, texts }: ModelStatusBlockProps) {
  const [status, dispatch] = useReducer(nextModelStatus, IDLE_STATUS);
  const view = modelStatusView(status, { model, desktop: hasDesktopHost(), texts });

  // Whatever `provider` is set to, the status asks the local server about the entered model.
  const check = () => void checkModel(new OllamaProvider(endpoint, model), model, dispatch);
  const download = () => void downloadModel(new OllamaProvider(endpoint, model), dispatch);

  return (
    <div className="model-status">
      <div className="action-row">
        <button type="button" className="btn btn-secondary btn-md" disabled={view.checkDisabled} onClick={check}>
          {view.checkLabel}
        </button>
        {view.downloadLabel !== undefined && (
          <button type="button" className="btn btn-primary btn-md" onClick={download}>
            {view.downloadLabel}
          </button>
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
