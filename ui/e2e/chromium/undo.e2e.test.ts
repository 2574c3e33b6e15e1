// Undo in browser mode, in headless Chromium: a merge and a deletion taken
// back through the banner's button, the deletion staying once the offer has
// ended, and the export page saying that snapshots are a desktop feature.
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { defaultAppData } from '../../document/defaults';
import type { AppData } from '../../document/types';
import { textsFor, type TextTable } from '../../i18n/languages';
import { ChromiumApp, settleSaves, type OpenedApp } from './app';

const en = textsFor('en');
const de = textsFor('de');
const AT = '2026-05-01T10:00:00.000Z';

function withDuplicates(language: 'en' | 'de'): AppData {
  const base = defaultAppData(new Date(AT), language);
  const item = (id: string, createdAt: string) => ({ id, category: 'value' as const, text: 'Quiet matters', userEdited: true, createdAt, updatedAt: createdAt });
  const sessionId = base.sessions[0]?.id ?? 'desires';
  return {
    ...base,
    selfMap: { items: [item('self_2', '2026-05-02T10:00:00.000Z'), item('self_1', AT)], updatedAt: AT },
    sessionEntries: [{ id: 'entry_1', sessionId, content: 'A note to keep.', createdAt: AT, updatedAt: AT }],
  };
}

let app: ChromiumApp;
beforeAll(async () => { app = await ChromiumApp.start(); });
afterEach(async () => { await app.closePages(); });
afterAll(async () => { await app.close(); });

async function open(language: 'en' | 'de'): Promise<OpenedApp> {
  const opened = await app.open({ storedDocument: JSON.stringify(withDuplicates(language)), languages: [language === 'en' ? 'en-GB' : 'de-DE'] });
  await opened.frame.waitUntilShown();
  await opened.page.evaluate(() => document.fonts.ready);
  opened.page.on('dialog', (dialog) => void dialog.accept());
  return opened;
}

async function stored(opened: OpenedApp): Promise<AppData> {
  await settleSaves(opened.page);
  return JSON.parse((await opened.storedDocument()) ?? 'null') as AppData;
}

const banner = (opened: OpenedApp) => opened.page.locator('.step-banner');

async function merge(opened: OpenedApp, t: TextTable): Promise<void> {
  await opened.frame.goTo('selfmap');
  await opened.page.getByRole('button', { name: t.selfMap.merge }).click();
  await banner(opened).waitFor();
}

describe('Undo in browser mode', () => {
  it.each([['en', en], ['de', de]] as const)('takes a merge back within ten seconds (%s)', async (language, t) => {
    const opened = await open(language);
    await merge(opened, t);
    expect(await banner(opened).textContent()).toBe(`${t.steps.done.merge}${t.steps.undo}`);
    expect((await stored(opened)).selfMap.items.map((item) => item.id)).toEqual(['self_1']);
    await opened.screenshot(`undo-banner-chromium-${language}`);
    await banner(opened).getByRole('button', { name: t.steps.undo }).click();
    await expect.poll(() => banner(opened).count()).toBe(0);
    expect((await stored(opened)).selfMap.items.map((item) => item.id)).toEqual(['self_2', 'self_1']);
    expect(await opened.page.getByText(t.selfMap.duplicates({ count: 1 })).count()).toBe(1);
  });

  it('keeps a deletion once the ten seconds are over', async () => {
    const opened = await open('en');
    await opened.page.clock.install();
    await opened.frame.goTo('sessions');
    await opened.page.getByRole('button', { name: en.sessions.deleteNote }).click();
    await banner(opened).waitFor();
    await opened.page.clock.runFor(10_000);
    await expect.poll(() => banner(opened).count()).toBe(0);
    expect((await stored(opened)).sessionEntries).toEqual([]);
  });

  it.each([['en', en], ['de', de]] as const)('says on the export page that snapshots are kept by the desktop app (%s)', async (language, t) => {
    const opened = await open(language);
    await opened.frame.goTo('export');
    const card = opened.page.locator('[data-card="snapshots"]');
    expect(await card.locator('p').textContent()).toBe(t.snapshots.browser);
    await card.scrollIntoViewIfNeeded();
    await opened.screenshot(`snapshots-browser-chromium-${language}`);
  });
});
