import { afterEach, describe, expect, it, vi } from 'vitest';
import { detectLanguage } from './detectLanguage';

describe('detectLanguage', () => {
  afterEach(() => { vi.unstubAllGlobals(); });

  it.each([
    [['de-DE', 'en-US'], 'de'],
    [['fr-FR', 'RU'], 'ru'],
    [[undefined, null, '', 'en-GB'], 'en'],
    [['fr', 'it'], 'en'],
    [[], 'en'],
    [['d'], 'en'],
  ])('picks the first supported entry of %j', (preferred, expected) => {
    expect(detectLanguage(preferred)).toBe(expected);
  });

  it('reads the system list, or the single language when there is no list', () => {
    vi.stubGlobal('navigator', { languages: ['ru-RU', 'de'], language: 'de' });
    expect(detectLanguage()).toBe('ru');
    vi.stubGlobal('navigator', { languages: [], language: 'de-AT' });
    expect(detectLanguage()).toBe('de');
    vi.stubGlobal('navigator', undefined);
    expect(detectLanguage()).toBe('en');
  });
});
