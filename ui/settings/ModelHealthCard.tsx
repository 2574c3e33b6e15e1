// The local model's health on the settings page: whether the server answers
// and its version, whether the chosen model is installed (size, quantization),
// whether it is loaded in memory now and how much it holds, and its context
// length. Asked when the page opens and again on request; each line waits
// only for its own answer.

import { useEffect, useRef, useState } from 'react';
import { isolateUnlessAscii } from '../common/bidi';
import { formatBytes } from '../i18n/numbers';
import { askHealth, healthLines, NOTHING_ASKED, type HealthAnswers } from '../model/modelHealth';
import type { ModelTransport } from '../model/transport';
import { usePlatform } from '../platform/PlatformContext';
import { Button, Card } from '../shell/elements';
import { useTexts } from '../shell/texts';
import { useTask } from '../tasks/TasksContext';
import { modelDownloadKey } from './ModelStatusBlock';

export interface ModelHealthCardProps {
  readonly endpoint: string;
  readonly model: string;
}

interface Asked {
  readonly endpoint: string;
  /** The tag the answers are about, as the lines name it. */
  readonly model: string;
  readonly answers: HealthAnswers;
}

/** Asks about `model` at `endpoint`, stopping what `current` was asking before. */
function startAsking(
  models: ModelTransport,
  { endpoint, model }: { endpoint: string; model: string },
  current: { current: AbortController | undefined },
  show: (update: (shown: Asked) => Asked) => void,
): void {
  current.current?.abort();
  const controller = new AbortController();
  current.current = controller;
  askHealth(models, endpoint, model, controller.signal, (change) => {
    show((shown) => (shown.model === model && shown.endpoint === endpoint ? { ...shown, answers: { ...shown.answers, ...change } } : shown));
  });
}

export function ModelHealthCard({ endpoint, model }: ModelHealthCardProps) {
  const platform = usePlatform();
  const texts = useTexts();
  const [asked, setAsked] = useState<Asked>({ endpoint, model, answers: NOTHING_ASKED });
  // What the page showed when it opened; later edits wait for "Refresh".
  const [opened] = useState({ endpoint, model });
  const current = useRef<AbortController | undefined>(undefined);

  useEffect(() => {
    const asking = current;
    startAsking(platform.models, opened, asking, setAsked);
    // Leaving the page stops whatever is still being asked, a refresh included.
    return () => asking.current?.abort();
  }, [platform, opened]);

  // A download of the model shown here that finishes while the card is shown changes what is installed.
  const { endpoint: askedEndpoint, model: askedModel } = asked;
  const download = useTask(modelDownloadKey(askedModel))?.status;
  const downloadBefore = useRef(download);
  useEffect(() => {
    const finished = downloadBefore.current === 'running' && download === 'done';
    downloadBefore.current = download;
    if (finished) startAsking(platform.models, { endpoint: askedEndpoint, model: askedModel }, current, setAsked);
  }, [download, platform, askedEndpoint, askedModel]);

  const refresh = () => {
    setAsked({ endpoint, model, answers: NOTHING_ASKED });
    startAsking(platform.models, { endpoint, model }, current, setAsked);
  };

  const lines = healthLines(asked.answers, {
    model: isolateUnlessAscii(asked.model),
    texts: texts.health,
    formatSize: (bytes) => formatBytes(texts.locale, bytes),
  });
  const busy = lines.some((line) => line.tone === 'asking');
  return (
    <Card className="stack compact model-health" data-card="model-health" aria-labelledby="model-health-title">
      <div className="action-row spread">
        <h3 id="model-health-title">{texts.health.title}</h3>
        <Button variant="secondary" size="sm" disabled={busy} onClick={refresh}>
          {texts.health.refresh}
        </Button>
      </div>
      <ul className="health-lines" role="status" aria-live="polite">
        {lines.map((line) => (
          <li key={line.key} data-line={line.key} className={line.tone === 'plain' ? undefined : line.tone === 'ok' ? 'ok' : 'muted'}>
            {line.text}
          </li>
        ))}
      </ul>
    </Card>
  );
}
