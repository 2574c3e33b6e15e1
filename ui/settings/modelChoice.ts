// The model choice list of the settings page: catalogue entries and the one
// choice for any other model, which is never stored.

import { MODEL_CATALOG, type ModelCatalogEntry } from '../model/catalog';

/** The choice that stands for a model outside the catalogue. */
export const CUSTOM_MODEL_CHOICE = '__custom__';

export const RETENTION_CHOICES: readonly number[] = [7, 30, 90, 0];

export function catalogEntry(tag: string): ModelCatalogEntry | undefined {
  return MODEL_CATALOG.find((entry) => entry.tag === tag);
}

/** The choice shown for the stored tag: its catalogue entry, or the other-model choice (also for an empty tag). */
export function modelChoice(tag: string): string {
  return catalogEntry(tag)?.tag ?? CUSTOM_MODEL_CHOICE;
}

/** The tag a choice writes: the entry's tag, or empty text for the other-model choice. */
export function tagForChoice(choice: string): string {
  return choice === CUSTOM_MODEL_CHOICE ? '' : choice;
}

export function catalogCaption({ label, download }: ModelCatalogEntry): string {
  return `${label} — ${download}`;
}

/** The retention choices, with a stored value outside them kept visible so the list never misstates it. */
export function retentionChoices(stored: number): readonly number[] {
  return RETENTION_CHOICES.includes(stored) ? RETENTION_CHOICES : [...RETENTION_CHOICES, stored];
}
