// "Delete everything": after the question, the stored data and its key are
// removed and a fresh document takes the place of the current one, keeping
// only the language in use.

import type { AppData } from '../document/types';
import type { Language } from '../i18n/languages';
import { failureMessage } from '../model/provider';

export interface ResetSteps {
  readonly confirm: (question: string) => boolean | Promise<boolean>;
  /** Removes all stored data; answers with a fresh document. */
  readonly clear: () => Promise<AppData>;
  /** Runs `clear` and puts the document it answers in place (see `ReplaceStored`). */
  readonly replaceStored: (clear: () => Promise<AppData>) => Promise<void>;
}

/**
 * Runs the reset. Answers the failure's message when clearing failed (the
 * document then stays as it was), else nothing.
 */
export async function resetAllData(steps: ResetSteps, question: string, language: Language): Promise<string | undefined> {
  if (!(await steps.confirm(question))) return undefined;
  try {
    await steps.replaceStored(async () => {
      const fresh = await steps.clear();
      return { ...fresh, settings: { ...fresh.settings, language } };
    });
  } catch (failure) {
    return failureMessage(failure);
  }
  return undefined;
}
