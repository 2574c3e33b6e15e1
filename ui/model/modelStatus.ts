// The model status on the settings page as a small state machine: checking
// whether the chosen model is installed, and downloading it with progress.
// Transitions that do not fit the current state are ignored, so a late answer
// can never undo a newer state.

import { isAbortError } from '../common/abort';
import type { InstalledModel, PullProgress } from './transport';
import { isModelInstalled } from './catalog';
import { EMPTY_TALLY, tallyProgress, type DownloadTally } from './downloadProgress';
import { failureMessage } from './provider';

export type ModelStatus =
  | { readonly kind: 'idle' }
  | { readonly kind: 'checking' }
  | { readonly kind: 'installed' }
  | { readonly kind: 'missing' }
  | { readonly kind: 'offline'; readonly message: string }
  /** `tally` sums the layers (and what a stopped download had reached). */
  | { readonly kind: 'pulling'; readonly progress?: PullProgress; readonly tally?: DownloadTally }
  /** Stopped by the user; starting it again resumes, from `tally`. */
  | { readonly kind: 'stopped'; readonly tally?: DownloadTally }
  | { readonly kind: 'error'; readonly message: string };

export type ModelStatusEvent =
  | { readonly type: 'check' }
  | { readonly type: 'listed'; readonly installed: boolean }
  | { readonly type: 'listFailed'; readonly message: string }
  | { readonly type: 'pull' }
  | { readonly type: 'progress'; readonly progress: PullProgress }
  | { readonly type: 'pulled' }
  | { readonly type: 'pullStopped' }
  | { readonly type: 'pullFailed'; readonly message: string };

export const IDLE_STATUS: ModelStatus = { kind: 'idle' };

/** A check or a download is running; nothing else may start meanwhile. */
export function isBusy(status: ModelStatus): boolean {
  return status.kind === 'checking' || status.kind === 'pulling';
}

export function nextModelStatus(status: ModelStatus, event: ModelStatusEvent): ModelStatus {
  switch (event.type) {
    case 'check':
      return isBusy(status) ? status : { kind: 'checking' };
    case 'listed':
      return status.kind === 'checking' ? { kind: event.installed ? 'installed' : 'missing' } : status;
    case 'listFailed':
      return status.kind === 'checking' ? { kind: 'offline', message: event.message } : status;
    case 'pull':
      if (status.kind === 'stopped') return { kind: 'pulling', ...(status.tally && { tally: status.tally }) };
      return status.kind === 'missing' ? { kind: 'pulling' } : status;
    case 'progress':
      return status.kind === 'pulling'
        ? { kind: 'pulling', progress: event.progress, tally: tallyProgress(status.tally ?? EMPTY_TALLY, event.progress) }
        : status;
    case 'pulled':
      return status.kind === 'pulling' ? { kind: 'installed' } : status;
    case 'pullStopped':
      return status.kind === 'pulling' ? { kind: 'stopped', ...(status.tally && { tally: status.tally }) } : status;
    case 'pullFailed':
      return status.kind === 'pulling' ? { kind: 'error', message: event.message } : status;
  }
}

export interface ModelSource {
  listModels(): Promise<InstalledModel[]>;
  /** Rejects with an AbortError when the user stops the download. */
  pull(onProgress: (progress: PullProgress) => void): Promise<void>;
}

/** Lists the installed models and reports whether `model` is among them. */
export async function checkModel(
  source: ModelSource,
  model: string,
  dispatch: (event: ModelStatusEvent) => void,
): Promise<void> {
  dispatch({ type: 'check' });
  try {
    const installed = await source.listModels();
    const names = installed.map((entry) => entry.name);
    dispatch({ type: 'listed', installed: isModelInstalled(names, model) });
  } catch (failure) {
    dispatch({ type: 'listFailed', message: failureMessage(failure) });
  }
}

export async function downloadModel(source: ModelSource, dispatch: (event: ModelStatusEvent) => void): Promise<void> {
  dispatch({ type: 'pull' });
  try {
    await source.pull((progress) => {
      dispatch({ type: 'progress', progress });
    });
    dispatch({ type: 'pulled' });
  } catch (failure) {
    dispatch(isAbortError(failure) ? { type: 'pullStopped' } : { type: 'pullFailed', message: failureMessage(failure) });
  }
}
