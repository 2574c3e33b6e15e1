// The model status block of the settings page: check the chosen model, and
// inside the desktop host download it when it is missing.

import { useReducer } from 'react';
import { hasDesktopHost } from '../page/host';
import { Button } from '../shell/elements';
import { useTexts } from '../shell/texts';
import { checkModel, downloadModel, IDLE_STATUS, nextModelStatus } from './modelStatus';
import { modelStatusView } from './modelStatusView';
import { OllamaProvider } from './ollamaProvider';

export interface ModelStatusBlockProps {
  readonly endpoint: string;
  /** The tag currently entered; the texts always name it. */
  readonly model: string;
}

export function ModelStatusBlock({ endpoint, model }: ModelStatusBlockProps) {
  const [status, dispatch] = useReducer(nextModelStatus, IDLE_STATUS);
  const view = modelStatusView(status, { model, desktop: hasDesktopHost(), texts: useTexts().modelStatus });

  // Whatever `provider` is set to, the status asks the local server about the entered model.
  const check = () => void checkModel(new OllamaProvider(endpoint, model), model, dispatch);
  const download = () => void downloadModel(new OllamaProvider(endpoint, model), dispatch);

  return (
    <div className="model-status">
      <div className="action-row">
        <Button variant="secondary" disabled={view.checkDisabled} onClick={check}>
          {view.checkLabel}
        </Button>
        {view.downloadLabel !== undefined && <Button onClick={download}>{view.downloadLabel}</Button>}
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
