// What every request to the language model shares: the base system prompt,
// the sentence that fixes the answer language, the way user or imported text
// sits inside a prompt's marked block, and the Self Map category that each
// session prefers for its suggestions.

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

/** Every line break a model may read as one: CR LF, LF, CR, and the Unicode line and paragraph separators. */
const LINE_BREAK = /\r\n|[\n\r\u2028\u2029]/gu;

function escapeForPattern(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/gu, '\\$&');
}

/**
 * The opening and closing markers of a prompt's blocks as text may spell
 * them: any letter case, any white space inside the angle brackets.
 */
export function blockMarkerPattern(names: readonly string[]): RegExp {
  return new RegExp(`<\\s*/?\\s*(?:${names.map(escapeForPattern).join('|')})\\s*>`, 'giu');
}

/**
 * User or imported text as it stands inside a marked block of a prompt: a
 * marker of the block is written with single guillemets instead of angle
 * brackets, and every further line starts with two blanks, so that no line of
 * the text can close the block or pass for a line of the prompt's own (a
 * message header, a heading, a list entry). Everything else is kept as written.
 */
export function framedText(text: string, markers: RegExp): string {
  return text
    .replace(markers, (marker) => `‹${marker.slice(1, -1)}›`)
    .replace(LINE_BREAK, (lineBreak) => `${lineBreak}  `);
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
