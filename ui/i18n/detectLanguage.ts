// The interface language, detected from the system's preferred languages.
// Used for the default settings and for the texts shown before the document
// is loaded.

export const LANGUAGES = ['en', 'ru', 'de'] as const;
export type Language = (typeof LANGUAGES)[number];

export function isLanguage(value: unknown): value is Language {
  return typeof value === 'string' && (LANGUAGES as readonly string[]).includes(value);
}

/**
 * The system's preferred languages as the webview reports them, most
 * preferred first; the single preferred language when there is no list.
 */
export function systemLanguages(): readonly (string | null | undefined)[] {
  if (typeof navigator === 'undefined') return [];
  const list = navigator.languages as readonly string[] | undefined;
  if (list && list.length > 0) return list;
  return [navigator.language];
}

/** The first supported language among the preferred ones, else English. */
export function detectLanguage(preferred: readonly (string | null | undefined)[] = systemLanguages()): Language {
  for (const tag of preferred) {
    if (!tag) continue;
    const code = tag.slice(0, 2).toLowerCase();
    if (isLanguage(code)) return code;
  }
  return 'en';
}
