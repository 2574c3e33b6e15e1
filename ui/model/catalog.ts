// The recommended local models, and the small rules around installed models
// and download progress.

import type { PullProgress } from './transport';

export type ModelNoteKey = 'light' | 'default' | 'nuance' | 'best';

export interface ModelCatalogEntry {
  /** The model's name on the Ollama server. */
  readonly tag: string;
  readonly label: string;
  /** Download size as shown to the user. */
  readonly download: string;
  /** Key of the note text under `settings.modelNotes`. */
  readonly note: ModelNoteKey;
}

export const MODEL_CATALOG: readonly ModelCatalogEntry[] = [
  { tag: 'ministral-3:3b', label: 'Ministral 3 · 3B', download: '3.0 GB', note: 'light' },
  { tag: 'ministral-3:8b', label: 'Ministral 3 · 8B', download: '6.0 GB', note: 'default' },
  { tag: 'ministral-3:14b', label: 'Ministral 3 · 14B', download: '9.1 GB', note: 'nuance' },
  { tag: 'mistral-small3.2:24b', label: 'Mistral Small 3.2 · 24B', download: '15 GB', note: 'best' },
];

export { DEFAULT_MODEL_TAG, RETIRED_MODEL_TAGS } from '../document/modelTags';

/** The server lists an untagged model under its ":latest" tag. */
export function isModelInstalled(installedNames: readonly string[], tag: string): boolean {
  const wanted = tag.includes(':') ? tag : `${tag}:latest`;
  return installedNames.includes(wanted);
}

/** Whole percentage of a download, or undefined while the sizes are unknown. */
export function pullPercent(progress: Pick<PullProgress, 'completed' | 'total'>): number | undefined {
  const { completed, total } = progress;
  if (total === null || completed === null || !(total > 0) || !(completed > 0)) return undefined;
  // Multiply before dividing: 29 of 200 must give 14.5 exactly, which rounds up.
  return Math.min(100, Math.round((completed * 100) / total));
}
