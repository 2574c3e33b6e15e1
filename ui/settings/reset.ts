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
  readonly replace: (data: AppData) => void;
}

/**
 * Runs the reset. Answers the failure's message when clearing failed (the
 * document then stays as it was), else nothing.
 */
export async function resetAllData(steps: ResetSteps, question: string, language: Language): Promise<string | undefined> {
  if (!(await steps.confirm(question))) return undefined;
  let fresh: AppData;
  try {
    fresh = await steps.clear();
  } catch (failure) {
    return failureMessage(failure);
  }
  steps.replace({ ...fresh, settings: { ...fresh.settings, language } });
  return undefined;
}
