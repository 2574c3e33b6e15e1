// A stored document whose lists hold nulls, numbers and records of the wrong
// shape (the hand-edited backup of the reader tests) opens in the browser,
// counts what can be read, and is written back with every unknown member.

import { readFileSync } from 'node:fs';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import type { AppData } from '../../document/types';
import { textsFor } from '../../i18n/languages';
import { ChromiumApp } from './app';

const backup = JSON.parse(
  readFileSync(new URL('../../document/readers/testdata/hand-edited-backup.json', import.meta.url), 'utf8'),
) as { data: unknown };

describe('a stored document with odd list elements in Chromium', () => {
  let app: ChromiumApp;
  beforeAll(async () => { app = await ChromiumApp.start(); });
  afterEach(async () => { await app.closePages(); });
  afterAll(async () => { await app.close(); });

  it('opens, counts what can be read and saves back the members it does not know', async () => {
    const { frame, home, screenshot, storedDocument } = await app.open({ languages: ['en-GB'], storedDocument: JSON.stringify(backup.data) });
    await frame.waitUntilShown();
    expect(await frame.rootLanguage()).toBe('de');
    expect(await home.routeButton.textContent()).toBe(textsFor('de').home.continueRoute);
    expect([await home.count('notes'), await home.count('items'), await home.count('reports')]).toEqual([3, 2, 1]);
    await screenshot('odd-document-home-de');

    await expect.poll(async () => (await storedDocument())?.includes('"colour":"blue"')).toBe(true);
    const saved = JSON.parse((await storedDocument()) ?? '{}') as AppData & Record<string, unknown>;
    expect(saved.notesFromAnotherTool).toEqual({ kept: [1, null] });
    expect(saved.sessionEntries[0]).toHaveProperty('mood', 'tired');
    expect(saved.dialogReports[0]).toHaveProperty('reviewed', true);
    expect(saved.routeSummary?.text).toBe('Kept as written.');
  });
});
