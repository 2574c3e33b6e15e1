// What a snapshot holds, counted from its document for the export page's list.

import type { AppData } from '../document/types';

export interface SnapshotCounts {
  readonly notes: number;
  readonly items: number;
  readonly dialogs: number;
}

export function snapshotCounts(data: AppData): SnapshotCounts {
  return { notes: data.sessionEntries.length, items: data.selfMap.items.length, dialogs: data.dialogs.length };
}
