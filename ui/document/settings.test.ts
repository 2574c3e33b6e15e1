import { describe, expect, it } from 'vitest';
import { defaultSettings } from './defaults';
import { mergeSettings } from './settings';
import type { Settings } from './types';

const defaults = defaultSettings('ru');

describe('mergeSettings', () => {
  const cases: [string, unknown, Partial<Settings>][] = [
    ['takes stored values of the right type', { provider: 'ollama', redactDialogs: false, dialogRetentionDays: 7 }, { provider: 'ollama', redactDialogs: false, dialogRetentionDays: 7 }],
    ['keeps an unknown provider text', { provider: 'cloud' }, { provider: 'cloud' }],
    ['keeps the default for retention given as text', { dialogRetentionDays: '7' }, {}],
    ['keeps the default for null and lists', { anonymizeDialogNames: null, ollamaEndpoint: ['x'] }, {}],
    ['keeps zero and negative retention', { dialogRetentionDays: -3 }, { dialogRetentionDays: -3 }],
    ['replaces a retired model tag by the default', { ollamaModel: 'llama3.1:8b' }, { ollamaModel: 'ministral-3:8b' }],
    ['keeps any other model tag, also an empty one', { ollamaModel: '' }, { ollamaModel: '' }],
    ['keeps a custom model tag', { ollamaModel: 'qwen3:4b' }, { ollamaModel: 'qwen3:4b' }],
    ['keeps a supported language', { language: 'de' }, { language: 'de' }],
    ['replaces an unsupported language by the detected one', { language: 'fr' }, {}],
    ['ignores a stored value that is not an object', ['mock'], {}],
    ['ignores null', null, {}],
  ];

  it.each(cases)('%s', (_label, stored, expected) => {
    expect(mergeSettings(defaults, stored)).toEqual({ ...defaults, ...expected });
  });

  it('drops unknown keys and keeps the default key order', () => {
    const merged = mergeSettings(defaults, { zoom: 2, language: 'en', provider: 'ollama' });
    expect(Object.keys(merged)).toEqual(Object.keys(defaults));
    expect(merged).not.toHaveProperty('zoom');
  });

  it('does not take inherited keys', () => {
    const stored: unknown = JSON.parse('{"__proto__": {"provider": "ollama"}}');
    expect(mergeSettings(defaults, stored)).toEqual(defaults);
  });
});
