import { describe, expect, it } from 'vitest';
import { defaultAppData } from './defaults';
import { clearAppData, loadAppData, saveAppData } from './persistence';
import { MemoryBackend } from './testBackends';
import { FIXED_NOW, dialog } from './testFixtures';

const now = FIXED_NOW;

/** A stored version-2 document with one dialog older than its 30-day retention. */
function storedText(): string {
  const base = defaultAppData(new Date('2025-01-01T00:00:00.000Z'), 'de');
  return JSON.stringify({ ...base, dialogs: [dialog({ createdAt: '2025-01-01T00:00:00.000Z' })], extra: 1 });
}

function backends(encryptedText?: string, browserText?: string) {
  return { backend: new MemoryBackend('encrypted', encryptedText), browserCopy: new MemoryBackend('browser', browserText) };
}

describe('loadAppData', () => {
  it('starts a new document when nothing is stored, and writes nothing', async () => {
    const { backend, browserCopy } = backends();
    expect(await loadAppData({ backend, browserCopy, now })).toEqual(defaultAppData(now));
    expect(backend.calls).toEqual(['load']);
    expect(browserCopy.calls).toEqual(['load']);
  });

  it('normalises and purges the stored document', async () => {
    const { backend, browserCopy } = backends(storedText());
    const data = await loadAppData({ backend, browserCopy, now });
    expect(data.settings.language).toBe('de');
    expect(data.dialogs[0]).toMatchObject({ parsedMessages: [], messagesPurgedAt: now.toISOString() });
    expect(data).toHaveProperty('extra', 1);
    expect(backend.calls).toEqual(['load']);
  });

  it('moves a browser copy into the encrypted store and only then removes it', async () => {
    const { backend, browserCopy } = backends(undefined, storedText());
    const data = await loadAppData({ backend, browserCopy, now });
    expect(backend.savedTexts).toEqual([JSON.stringify(data)]);
    expect(browserCopy.text).toBeUndefined();
    expect([...backend.calls, ...browserCopy.calls]).toEqual(['load', 'save', 'load', 'clear']);

    // The next start reads the data file and never looks at local storage again.
    browserCopy.text = storedText();
    browserCopy.calls.length = 0;
    expect(await loadAppData({ backend, browserCopy, now })).toEqual(data);
    expect(browserCopy.calls).toEqual([]);
  });

  it('keeps the browser copy and fails when moving it cannot be saved', async () => {
    const { backend, browserCopy } = backends(undefined, storedText());
    backend.failures.save = 'Could not write the data file.';
    await expect(loadAppData({ backend, browserCopy, now })).rejects.toThrow('Could not write the data file.');
    expect(browserCopy.text).toBe(storedText());
    expect(browserCopy.calls).toEqual(['load']);
  });

  it('fails when the moved copy was saved but cannot be removed; the next start uses the data file', async () => {
    const { backend, browserCopy } = backends(undefined, storedText());
    browserCopy.failures.clear = 'Storage is disabled.';
    await expect(loadAppData({ backend, browserCopy, now })).rejects.toThrow('Storage is disabled.');
    expect(backend.savedTexts).toHaveLength(1);
    const data = await loadAppData({ backend, browserCopy, now });
    expect(JSON.stringify(data)).toBe(backend.savedTexts[0]);
  });

  it('ignores a leftover browser copy in browser mode', async () => {
    const backend = new MemoryBackend('browser');
    const browserCopy = new MemoryBackend('browser', storedText());
    expect(await loadAppData({ backend, browserCopy, now })).toEqual(defaultAppData(now));
    expect(browserCopy.calls).toEqual([]);
  });

  it.each([
    ['unreadable stored text', '{"version": 2,', undefined, /^The stored data is not valid JSON: /],
    ['a newer schema', '{"version":3}', undefined, 'This data was written by a newer Nivra (schema 3); this app understands up to 2.'],
    ['a backend failure', undefined, 'The keyring is locked.', 'The keyring is locked.'],
  ])('fails on %s and writes nothing', async (_label, text, loadFailure, message) => {
    const { backend, browserCopy } = backends(text);
    if (loadFailure !== undefined) backend.failures.load = loadFailure;
    await expect(loadAppData({ backend, browserCopy, now })).rejects.toThrow(message);
    expect(backend.text).toBe(text);
    expect([...backend.calls, ...browserCopy.calls].filter((call) => call !== 'load')).toEqual([]);
  });

  it('fails on an unreadable browser copy and keeps it', async () => {
    const { backend, browserCopy } = backends(undefined, 'not json');
    await expect(loadAppData({ backend, browserCopy, now })).rejects.toThrow(/not valid JSON/);
    expect(browserCopy.text).toBe('not json');
    expect(backend.savedTexts).toEqual([]);
  });
});

describe('saveAppData and clearAppData', () => {
  it('saves the compact JSON text of the document', async () => {
    const backend = new MemoryBackend('browser');
    const data = defaultAppData(now, 'en');
    await saveAppData(data, backend);
    expect(backend.text).toBe(JSON.stringify(data));
    expect(backend.text).not.toMatch(/\n/);
  });

  it('clears the data file and any browser copy in desktop mode, only local storage in browser mode', async () => {
    const { backend, browserCopy } = backends('{}', '{}');
    expect(await clearAppData({ backend, browserCopy, now, language: 'ru' })).toEqual(defaultAppData(now, 'ru'));
    expect([backend.text, browserCopy.text]).toEqual([undefined, undefined]);

    const browser = new MemoryBackend('browser', '{}');
    const untouched = new MemoryBackend('browser', '{}');
    await clearAppData({ backend: browser, browserCopy: untouched, now });
    expect([browser.text, untouched.calls]).toEqual([undefined, []]);
  });

  it('fails and keeps the browser copy when the data file cannot be cleared', async () => {
    const { backend, browserCopy } = backends('{}', '{}');
    backend.failures.clear = 'Could not remove the data file.';
    await expect(clearAppData({ backend, browserCopy })).rejects.toThrow('Could not remove the data file.');
    expect(browserCopy.text).toBe('{}');
  });
});
