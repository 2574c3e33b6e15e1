// A model download's progress as one total across its layers. The server
// reports each layer's bytes on lines of their own, several layers in turn;
// shown as they come, the bar would run to 100% for each layer and start
// again. Summed over the layers, and held at the highest percentage shown, it
// only ever goes forwards: also when a stopped download is started again and
// the server resumes it.

import { pullPercent } from './catalog';
import type { PullProgress } from './transport';

export interface DownloadTally {
  /** Bytes done and due of each layer, by digest ('' for lines that name none). */
  readonly layers: ReadonlyMap<string, { readonly completed: number; readonly total: number }>;
  /** The highest whole percentage shown so far. */
  readonly percent?: number;
}

export const EMPTY_TALLY: DownloadTally = { layers: new Map() };

/** The tally after one progress line; lines without byte counts change nothing. */
export function tallyProgress(tally: DownloadTally, progress: PullProgress): DownloadTally {
  const { completed, total } = progress;
  if (completed === null || total === null || !(total > 0) || !(completed >= 0)) return tally;
  const layers = new Map(tally.layers).set(progress.digest ?? '', { completed: Math.min(completed, total), total });
  let done = 0;
  let due = 0;
  for (const layer of layers.values()) {
    done += layer.completed;
    due += layer.total;
  }
  const now = pullPercent({ completed: done, total: due });
  const percent = now === undefined ? tally.percent : Math.max(now, tally.percent ?? 0);
  return { layers, ...(percent !== undefined && { percent }) };
}
