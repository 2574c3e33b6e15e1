// The Self Map page in headless Chromium (browser mode): adding, filtering,
// merging duplicates, editing and deleting, in three languages.
import type { Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { defaultAppData } from '../../document/defaults';
import type { AppData, SelfMapItem } from '../../document/types';
import { textsFor, type Language } from '../../i18n/languages';
import { ChromiumApp, settleSaves } from './app';
import { SelfMapPage } from './pages/SelfMapPage';

const AT = '2026-05-01T10:00:00.000Z';

function documentWith(language: Language, items: SelfMapItem[]): string {
  const data = defaultAppData(new Date(AT), language);
  return JSON.stringify({ ...data, selfMap: { items, updatedAt: AT } });
}

async function storedData(page: Page): Promise<AppData> {
  await settleSaves(page);
  return JSON.parse((await page.evaluate(() => localStorage.getItem('nivra.local.prototype.v1'))) ?? '{}') as AppData;
}

/** Answers the next confirmation and hands back its text. */
function answerNextQuestion(page: Page, accept: boolean): Promise<string> {
  return new Promise((resolve) => {
    page.once('dialog', (dialog) => {
      resolve(dialog.message());
      void (accept ? dialog.accept() : dialog.dismiss());
    });
  });
}

const unsourced: SelfMapItem = {
  id: 'self_older',
  category: 'fear',
  text: 'Fear of being seen',
  confidence: 'low',
  userEdited: false,
  createdAt: '2026-04-01T10:00:00.000Z',
  updatedAt: '2026-04-01T10:00:00.000Z',
};
const older: SelfMapItem = { ...unsourced, sourceSessionId: 'fears' };

describe('the Self Map page in Chromium (browser mode)', () => {
  let app: ChromiumApp;
  beforeAll(async () => { app = await ChromiumApp.start(); });
  afterEach(async () => { await app.closePages(); });
  afterAll(async () => { await app.close(); });

  it.each(['en', 'ru', 'de'] as const)('in %s: adds the same hypothesis twice, merges, and keeps the older copy with the higher confidence', async (language) => {
    const t = textsFor(language);
    const { frame, page, screenshot } = await app.open({ languages: [language], storedDocument: documentWith(language, [older]) });
    const map = new SelfMapPage(page);
    await frame.waitUntilShown();
    await frame.goTo('selfmap');
    expect(await map.addButton.isDisabled()).toBe(true);
    await map.add('fear', '  fear of BEING seen!  ');
    expect(await map.addText.inputValue()).toBe('');
    expect(await map.addCategory.inputValue()).toBe('fear');
    expect(await map.filterButtons.allTextContents()).toEqual([`${t.selfMap.all} · 2`, `${t.categories.fear} · 2`]);
    expect(await map.duplicateNotice.locator('p').textContent()).toBe(t.selfMap.duplicates({ count: 1 }));
    expect(await map.provenanceOf(map.item(0)).textContent()).toBe(t.selfMap.ownItem);
    await page.evaluate(() => document.fonts.ready);
    await screenshot(`selfmap-duplicates-${language}`);

    const refused = answerNextQuestion(page, false);
    await map.mergeButton.click();
    expect(await refused).toBe(t.selfMap.mergeConfirm({ count: 1 }));
    expect(await map.items.count()).toBe(2);

    const accepted = answerNextQuestion(page, true);
    await map.mergeButton.click();
    await accepted;
    expect(await map.items.count()).toBe(1);
    expect(await map.duplicateNotice.count()).toBe(0);
    const stored = await storedData(page);
    expect(stored.selfMap.items).toEqual([{ ...older, confidence: 'medium', userEdited: true }]);
    expect(await map.provenanceOf(map.item(0)).textContent()).toBe(
      t.selfMap.fromSession({ title: t.sessions.definitions.fears.title }),
    );
  });

  it('filters, moves a card to its new group, empties a filtered group and deletes after the question', async () => {
    const t = textsFor('en');
    const long = `${'L'.repeat(120)} <img src=x onerror="window.hacked = true">`;
    const items: SelfMapItem[] = [
      { ...older, id: 'self_a', text: long, category: 'desire', sourceSessionId: 'gone_session' },
      { ...unsourced, id: 'self_b', text: 'A body signal', category: 'body_signal', sourceReportId: 'report_gone' },
    ];
    const { frame, page } = await app.open({ storedDocument: documentWith('en', items) });
    const map = new SelfMapPage(page);
    await frame.waitUntilShown();
    await frame.goTo('selfmap');
    expect(await map.groupHeadings.allTextContents()).toEqual(['desire', 'body signal']);
    expect(await map.textOf(map.item(0)).inputValue()).toBe(long);
    expect(await page.evaluate(() => (window as { hacked?: boolean }).hacked)).toBeUndefined();
    expect(await map.provenanceOf(map.item(1)).textContent()).toBe(t.selfMap.fromDeletedReport);

    await map.filterButtons.filter({ hasText: 'desire' }).click();
    expect(await map.items.count()).toBe(1);
    expect(await map.filterButtons.filter({ hasText: 'desire' }).getAttribute('aria-pressed')).toBe('true');
    await map.categoryOf(map.item(0)).selectOption('value');
    // The filter stays on the now empty category, whose button is gone.
    expect(await map.emptyCard.textContent()).toBe(t.selfMap.empty);
    expect(await map.filterButtons.allTextContents()).toEqual(['all · 2', 'value · 1', 'body signal · 1']);
    await map.filterButtons.first().click();
    expect(await map.groupHeadings.allTextContents()).toEqual(['value', 'body signal']);

    const question = answerNextQuestion(page, true);
    await map.deleteButtonOf(map.item(0)).click();
    expect(await question).toBe(t.selfMap.deleteConfirm({ text: `${long.slice(0, 80)}…` }));
    await expect.poll(() => map.items.count()).toBe(1);
    const stored = await storedData(page);
    expect(stored.selfMap.items.map((item) => item.id)).toEqual(['self_b']);
  });
});
