// Dialog insights as a user meets them in browser mode: the import report in
// the preview, the date-order question and its answer, the rhythm picture of
// a preview and of a stored dialog with its data tables reached by keyboard,
// refusals that say why, and hostile or huge participant lists; in English,
// Russian and German, in a wide and a narrow window, axe-clean.
import { describe, expect, it } from 'vitest';
import type { AppData } from '../../document/types';
import { formatCount } from '../../dialogs/insights/format';
import { testdataPath } from '../../dialogs/testing/testdata';
import { textsFor, type Language } from '../../i18n/languages';
import { documentWith, expectedImport, longPastedExport, WHATSAPP_EXPORT } from '../dialogMirrorCase';
import type { ChromiumApp } from './app';
import { accessibilityViolations } from './axe';
import { useBrowserWithModel } from './browserWithModel';
import { DialogMirrorPage } from './pages/DialogMirrorPage';

const UNDECIDABLE_EXPORT = testdataPath('whatsapp/pustur-example/android_short-chat_2018.txt');
const expectedLines = expectedImport(UNDECIDABLE_EXPORT, '').importReport?.lines;

async function openMirror(app: ChromiumApp, language: Language, width = 1400) {
  const opened = await app.open({ storedDocument: documentWith(language), width });
  await opened.frame.waitUntilShown();
  await opened.frame.goTo('dialogs');
  const mirror = new DialogMirrorPage(opened.page);
  await mirror.root.waitFor();
  opened.page.on('dialog', (dialog) => { void dialog.accept(); });
  return { ...opened, mirror };
}

describe('dialog insights in Chromium', () => {
  const browser = useBrowserWithModel();

  it.each<[Language, number]>([
    ['en', 1400],
    ['ru', 800],
    ['de', 1400],
    ['en', 800],
    ['ru', 1400],
    ['de', 800],
  ])('asks the date order, draws the rhythm and its tables, stores the report (%s, %i px)', async (language, width) => {
    const t = textsFor(language);
    const opened = await openMirror(browser.app, language, width);
    const { mirror, page } = opened;

    await mirror.chooseFile(UNDECIDABLE_EXPORT);
    await mirror.parseButton.click();
    await mirror.preview.waitFor();
    const report = page.locator('.preview-card .import-report');
    expect(await report.locator('.import-report-line').allTextContents()).toEqual([
      t.insights.formatLine({ format: t.insights.formats.whatsapp_android }),
      t.insights.dateOrderBases.undecidable(),
      t.insights.clocks['24h'],
    ]);
    expect(await page.locator('.rhythm-card .rhythm-note').textContent()).toBe(t.insights.undecidedTimes);
    const question = page.locator('.preview-card .date-order-question');
    expect(await question.locator('legend').textContent()).toBe(t.insights.dateQuestion);
    expect(await question.locator('label').first().textContent()).toContain('06/03/2017');
    await question.locator('input[value="day_first"]').check();
    await page.locator('.rhythm-card .weekly-figure').waitFor();
    await page.locator('.rhythm-card .length-figure').waitFor();
    expect(await report.locator('.import-report-line').nth(1).textContent()).toBe(
      t.insights.dateOrderBases.chosen({ order: t.insights.dateOrders.day_first, line: '' }),
    );
    await opened.screenshot(`insights-preview-${language}-${String(width)}`);

    await mirror.saveOnlyButton.click();
    await mirror.dialogCard.waitFor();
    await page.locator('.rhythm-card .starts-figure').waitFor();
    const storedReport = async () => (JSON.parse((await opened.storedDocument()) ?? '{}') as AppData).dialogs[0]?.importReport;
    await expect.poll(storedReport).toMatchObject({ dateOrder: 'day_first', dateOrderBasis: 'chosen', lines: expectedLines });

    // The keyboard reaches a data table: Tab to its disclosure, Enter opens it.
    const summary = page.locator('.rhythm-card .reply-figure .chart-table summary');
    await summary.focus();
    await page.keyboard.press('Enter');
    await page.locator('.rhythm-card .reply-figure table').waitFor();
    expect(await page.locator('.rhythm-card .reply-figure thead th').allTextContents()).toEqual([
      t.insights.columns.participant, t.insights.columns.medianReply, t.insights.columns.replies,
    ]);
    await page.locator('.dialog-card .import-report-disclosure summary').click();
    await opened.screenshot(`insights-stored-${language}-${String(width)}`);
    expect(await accessibilityViolations(page)).toEqual([]);
    // Nothing reaches past the window's edge.
    expect(await page.evaluate(() => document.documentElement.scrollWidth)).toBeLessThanOrEqual(width);
  });

  it('draws a real export with a decided date order and a 12-month span in the wide window', async () => {
    const opened = await openMirror(browser.app, 'en');
    const { mirror, page } = opened;
    await mirror.chooseFile(WHATSAPP_EXPORT);
    await mirror.parseButton.click();
    await page.locator('.rhythm-card .length-figure').waitFor();
    expect(await page.locator('.preview-card .date-order-question').count()).toBe(0);
    expect(await page.locator('.rhythm-card .weekly-chart path.series').count()).toBeGreaterThan(0);
    expect(await page.locator('.rhythm-card .heat-cell').count()).toBe(7 * 24);
    await opened.screenshot('insights-preview-real-export-en');
  });

  it('says why a Telegram HTML export and a whole account yield nothing', async () => {
    const de = textsFor('de');
    const opened = await openMirror(browser.app, 'de');
    const { mirror } = opened;
    const html = '<!DOCTYPE html>\n<html><body><div class="page_wrap"><div class="history">\n<div class="message default clearfix" id="message1"><div class="text">Hallo: du</div></div></div></div></body></html>';
    await mirror.chooseFileContent('messages.html', html);
    await mirror.parseButton.click();
    await expect.poll(() => mirror.importError.textContent()).toContain(de.insights.telegramHtml);
    await mirror.chooseFile(testdataPath('telegram/chat-miner/test_batch_export.json'));
    await mirror.parseButton.click();
    await expect.poll(() => mirror.importError.textContent()).toContain(de.insights.accountChats({ count: 1, chats: 'Chatname' }));
    await mirror.pasteField.fill('15.01.23, 14:32 - Ben: <Media omitted>');
    await mirror.parseButton.click();
    await expect.poll(() => mirror.importError.textContent()).toContain(de.dialogs.noMessages);
    expect(await mirror.importError.textContent()).toContain(de.insights.countLabels.mediaMarkers);
    await opened.screenshot('insights-refusal-de');
  });

  it('shows hostile names as text and keeps 10,000 participants to a few series and paged tables', async () => {
    const opened = await openMirror(browser.app, 'en', 800);
    const { mirror, page } = opened;
    const hostile = ['<svg onload="window.__owned=1">', '<script>window.__owned=1</script>', 'rect', 'g'];
    const lines = Array.from({ length: 10_000 }, (_, index) =>
      `15.01.23, ${String(10 + (index % 12)).padStart(2, '0')}:${String(index % 60).padStart(2, '0')} - ${hostile[index] ?? `P${String(index)}`}: hello ${String(index)}`);
    await mirror.chooseFileContent('crowd.txt', lines.join('\n'));
    await mirror.parseButton.click();
    await page.locator('.rhythm-card .length-figure').waitFor({ timeout: 20_000 });
    expect(await page.evaluate(() => (window as { __owned?: number }).__owned)).toBeUndefined();
    expect(await page.locator('.rhythm-card script, .rhythm-card svg svg, .preview-card script').count()).toBe(0);
    expect(await page.locator('.rhythm-card .chart-legend li').count()).toBe(6);
    expect(await page.locator('.rhythm-card .chart-legend').textContent()).toContain('<svg onload="window.__owned=1">');
    await page.locator('.rhythm-card .length-figure .chart-table summary').click();
    // The table is drawn once the disclosure says it opened, which comes after the click.
    await expect.poll(() => page.locator('.rhythm-card .length-figure tbody tr').count()).toBe(26);
    expect(await page.evaluate(() => document.documentElement.scrollWidth)).toBeLessThanOrEqual(800);
    await opened.screenshot('insights-many-participants-en-800');
  });

  it.each<Language>(['de', 'ru'])('keeps a pasted export too long for the text area by its size, parses it and clears it (%s)', async (language) => {
    const t = textsFor(language);
    const opened = await openMirror(browser.app, language);
    const { mirror, page } = opened;
    const text = longPastedExport();
    await page.context().grantPermissions(['clipboard-read', 'clipboard-write']);
    await page.evaluate((pasted) => navigator.clipboard.writeText(pasted), text);
    await mirror.pasteField.focus();
    await page.keyboard.press('Control+V');

    const size = t.dialogs.longPaste({ lines: formatCount(1_500, t.locale), characters: formatCount(text.length, t.locale) });
    await expect.poll(() => page.locator('.import-card .long-paste p').textContent()).toBe(size);
    expect(await mirror.pasteField.count()).toBe(0);
    expect(await page.evaluate(() => document.activeElement?.closest('.long-paste') !== null)).toBe(true);
    expect(await accessibilityViolations(page)).toEqual([]);
    await opened.screenshot(`long-paste-${language}`);

    await mirror.parseButton.click();
    await mirror.preview.waitFor();
    expect(await page.locator('.preview-card .preview-stats').textContent()).toContain(t.dialogs.stats({ messages: 1_500, participants: 2 }));
    await page.locator('.import-card .long-paste button').click();
    expect(await mirror.pasteField.inputValue()).toBe('');
    expect(await mirror.pasteField.evaluate((field) => field === document.activeElement)).toBe(true);
  });
});
