// Fresh settings and a fresh document.

import { detectLanguage, type Language } from '../i18n/detectLanguage';
import { DEFAULT_MODEL_TAG } from './modelTags';
import { builtInSessions } from './sessions';
import { SCHEMA_VERSION, type AppData, type Settings } from './types';

export const DEFAULT_OLLAMA_ENDPOINT = 'http://127.0.0.1:11434';
export const DEFAULT_RETENTION_DAYS = 30;

/** The default settings; the language is detected at the time of the call. */
export function defaultSettings(language: Language = detectLanguage()): Settings {
  return {
    provider: 'mock',
    ollamaEndpoint: DEFAULT_OLLAMA_ENDPOINT,
    ollamaModel: DEFAULT_MODEL_TAG,
    language,
    anonymizeDialogNames: true,
    deleteRawDialogsAfterAnalysis: true,
    redactDialogs: true,
    dialogRetentionDays: DEFAULT_RETENTION_DAYS,
  };
}

/** A new document; its keys are in the order in which they are stored. */
export function defaultAppData(now: Date = new Date(), language: Language = detectLanguage()): AppData {
  return {
    version: SCHEMA_VERSION,
    sessions: builtInSessions,
    sessionEntries: [],
    completedSessions: {},
    selfMap: { items: [], updatedAt: now.toISOString() },
    dialogs: [],
    dialogReports: [],
    settings: defaultSettings(language),
  };
}
