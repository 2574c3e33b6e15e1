// What the model status block shows for a status: pure, so the block itself
// only draws it.

import { isolateUnlessAscii } from '../common/bidi';
import type { TextTable } from '../i18n/languages';
import { pullPercent } from './catalog';
import { isBusy, type ModelStatus } from './modelStatus';

export type ModelStatusTexts = TextTable['modelStatus'];

export interface StatusLine {
  readonly tone: 'ok' | 'error' | 'plain';
  readonly text: string;
}

export interface DownloadProgress {
  /** Whole percentage; undefined draws an indeterminate bar. */
  readonly percent: number | undefined;
  readonly label: string;
  readonly caption: string;
}

export interface ModelStatusView {
  readonly checkLabel: string;
  readonly checkDisabled: boolean;
  /** Present only when a download can be offered (or started again). */
  readonly downloadLabel?: string;
  /** A download runs that the user may stop. */
  readonly stoppable?: boolean;
  readonly line?: StatusLine;
  readonly progress?: DownloadProgress;
}

export interface ModelStatusContext {
  /** The tag currently entered, which the texts always name. */
  readonly model: string;
  readonly desktop: boolean;
  readonly texts: ModelStatusTexts;
}

function statusLine(status: ModelStatus, { model, desktop, texts }: ModelStatusContext): StatusLine | undefined {
  switch (status.kind) {
    case 'installed':
      return { tone: 'ok', text: texts.installed({ model }) };
    case 'missing': {
      const missing = texts.missing({ model });
      return { tone: 'plain', text: desktop ? missing : `${missing} ${texts.missingBrowser({ model })}` };
    }
    case 'offline':
    case 'error':
      return { tone: 'error', text: status.message };
    case 'stopped':
      return { tone: 'plain', text: texts.stopped };
    default:
      return undefined;
  }
}

function downloadProgress(status: ModelStatus, { model, texts }: ModelStatusContext): DownloadProgress | undefined {
  if (status.kind !== 'pulling') return undefined;
  const { progress } = status;
  // One total across the layers when the download reported any; never lower than before.
  const percent = status.tally?.percent ?? (progress ? pullPercent(progress) : undefined);
  const step = progress ? progress.status : texts.starting;
  return {
    percent,
    label: texts.downloading({ model }),
    caption: percent === undefined ? step : `${step} · ${percent}%`,
  };
}

export function modelStatusView(status: ModelStatus, context: ModelStatusContext): ModelStatusView {
  const { model, texts, desktop } = context;
  // The tag is typed by the person or restored from a backup; inside a line
  // of the app's own words it must not turn them around.
  const named = { ...context, model: isolateUnlessAscii(model) };
  const line = statusLine(status, named);
  const progress = downloadProgress(status, named);
  return {
    checkLabel: status.kind === 'checking' ? texts.checking : texts.check,
    checkDisabled: isBusy(status) || model.trim() === '',
    ...((status.kind === 'missing' || status.kind === 'stopped') && desktop && { downloadLabel: texts.download({ model: named.model }) }),
    ...(status.kind === 'pulling' && { stoppable: true }),
    ...(line && { line }),
    ...(progress && { progress }),
  };
}
