// What every request to the language model shares: the base system prompt,
// the sentence that fixes the answer language, and the Self Map category that
// each session prefers for its suggestions.

import type { SelfMapCategory } from '../document/types';
import type { Language } from '../i18n/languages';

export const BASE_SYSTEM_PROMPT =
  'You are Nivra, a local private self-reflection companion. You are not a therapist, doctor, coach, or authority. ' +
  'Use gentle, cautious language and frame interpretations as hypotheses. Do not diagnose. Do not decide for the user.';

export const LANGUAGE_NAMES: Readonly<Record<Language, string>> = {
  en: 'English',
  ru: 'Russian',
  de: 'German',
};

/** Prompts stay English; this one sentence names the language of the answer. */
export function languageInstruction(language: Language): string {
  return `Write every text value in ${LANGUAGE_NAMES[language]}, even if the user's text is in another language.`;
}

const SESSION_CATEGORIES: ReadonlyMap<string, SelfMapCategory> = new Map([
  ['desires', 'desire'],
  ['fears', 'fear'],
  ['repeating_patterns', 'pattern'],
  ['inner_parts', 'part'],
  ['body_energy', 'body_signal'],
  ['future_simulation', 'future_self'],
  ['small_next_step', 'next_step'],
]);

/**
 * The Self Map category preferred for suggestions coming from a session. Ids
 * come from stored notes; one that names no built-in session gets the
 * category that belongs to no session in particular.
 */
export function sessionCategory(sessionId: string): SelfMapCategory {
  return SESSION_CATEGORIES.get(sessionId) ?? 'open_question';
}
