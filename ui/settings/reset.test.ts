import { describe, expect, it, vi } from 'vitest';
import { defaultAppData } from '../document/defaults';
import { FIXED_NOW } from '../document/testFixtures';
import type { AppData } from '../document/types';
import { resetAllData } from './reset';

const QUESTION = 'Delete all Nivra data on this device? This cannot be undone.';

function steps({ answer = true, clearFails = false } = {}) {
  return {
    confirm: vi.fn(() => answer),
    clear: vi.fn(() =>
      clearFails ? Promise.reject(new Error('The keychain refused to remove the key.')) : Promise.resolve(defaultAppData(FIXED_NOW, 'en')),
    ),
    replace: vi.fn(),
    replaceStored(clear: () => Promise<AppData>) {
      return clear().then(this.replace);
    },
  };
}

describe('resetAllData', () => {
  it('clears and puts a fresh document in place that keeps the language in use', async () => {
    const run = steps();
    expect(await resetAllData(run, QUESTION, 'de')).toBeUndefined();
    expect(run.confirm).toHaveBeenCalledExactlyOnceWith(QUESTION);
    expect(run.replace).toHaveBeenCalledExactlyOnceWith({
      ...defaultAppData(FIXED_NOW, 'en'),
      settings: { ...defaultAppData(FIXED_NOW, 'en').settings, language: 'de' },
    });
  });

  it('touches nothing when the question is cancelled', async () => {
    const run = steps({ answer: false });
    expect(await resetAllData(run, QUESTION, 'de')).toBeUndefined();
    expect(run.clear).not.toHaveBeenCalled();
    expect(run.replace).not.toHaveBeenCalled();
  });

  it('answers the failure and keeps the document when clearing fails', async () => {
    const run = steps({ clearFails: true });
    expect(await resetAllData(run, QUESTION, 'de')).toBe('The keychain refused to remove the key.');
    expect(run.replace).not.toHaveBeenCalled();
  });
});
