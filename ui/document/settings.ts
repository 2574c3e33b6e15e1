// Stored settings over the defaults, one key at a time.

import { isLanguage } from '../i18n/detectLanguage';
import { DEFAULT_MODEL_TAG, RETIRED_MODEL_TAGS } from './modelTags';
import { isJsonObject } from './json';
import type { Settings } from './types';

/**
 * Takes each known key from the stored value when it has the default's JSON
 * type; anything else keeps the default, and unknown keys are dropped. A
 * retired model tag becomes the default tag and an unsupported language the
 * default (detected) one.
 */
export function mergeSettings(defaults: Settings, stored: unknown): Settings {
  const merged: Record<string, unknown> = { ...defaults };
  if (isJsonObject(stored)) {
    for (const key of Object.keys(defaults)) {
      if (!Object.hasOwn(stored, key)) continue;
      const value = stored[key];
      if (typeof value === typeof merged[key]) merged[key] = value;
    }
  }
  const settings = merged as unknown as Settings;
  return {
    ...settings,
    ollamaModel: RETIRED_MODEL_TAGS.includes(settings.ollamaModel) ? DEFAULT_MODEL_TAG : settings.ollamaModel,
    language: isLanguage(settings.language) ? settings.language : defaults.language,
  };
}
