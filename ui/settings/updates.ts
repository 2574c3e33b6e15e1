// Document updates of the settings page: each control writes one member.

import type { AppData, Settings } from '../document/types';

/** Sets one setting, leaving the others and the rest of the document as they are. */
export function changeSetting<Key extends keyof Settings>(data: AppData, key: Key, value: Settings[Key]): AppData {
  if (data.settings[key] === value) return data;
  return { ...data, settings: { ...data.settings, [key]: value } };
}
