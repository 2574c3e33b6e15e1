// Dialog insights in the real desktop window: a real export through the file
// input, the import report and the date-order question in the preview, the
// answer read again, the rhythm picture drawn, Tab and Enter (real X key
// presses) opening a data table, and the report stored in the encrypted
// document; in English, Russian and German, in a wide window and in the
// narrowest the window allows (its minimum is 980 pixels), where the page
// stacks its columns.
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { testdataPath } from '../../dialogs/testing/testdata';
import type { AppData } from '../../document/types';
import { formatCount } from '../../dialogs/insights/format';
import { textsFor, type Language } from '../../i18n/languages';
import { documentWith, longPastedExport } from '../dialogMirrorCase';
import { mainWindow, pressKeys } from './desktop';
import { NivraSession } from './webdriver';
import { eventually } from '../eventually';

const UNDECIDABLE_EXPORT = testdataPath('whatsapp/pustur-example/android_short-chat_2018.txt');
const screenshotDir = join(import.meta.dirname, '../../../artifacts/screenshots');
let session: NivraSession | undefined;

afterEach(async () => {
  await session?.close();
  session = undefined;
});

async function openMirror(language: Language, width: number): Promise<NivraSession> {
  const opened = await NivraSession.start();
  session = opened;
  await opened.settleToEmptyStore();
  const saved = await opened.invoke('save_data', { json: documentWith(language) });
  if (!saved.ok) throw new Error(saved.error);
  await opened.navigate(await opened.url());
  await opened.waitFor('.app-shell');
  const window = mainWindow();
  if (window === undefined) throw new Error('no Nivra window on the display');
  execFileSync('xdotool', ['windowsize', '--sync', window, String(width), '900']);
  await opened.click(await opened.find('.nav-item[data-route="dialogs"]'));
  await opened.waitFor('.dialogs-page');
  return opened;
}

async function texts(opened: NivraSession, css: string): Promise<string[]> {
  return (await opened.execute('return [...document.querySelectorAll(arguments[0])].map((element) => element.textContent);', css)) as string[];
}

async function screenshotAt(opened: NivraSession, css: string, name: string): Promise<void> {
  await opened.execute('document.querySelector(arguments[0]).scrollIntoView({ block: "start" });', css);
  await opened.afterTwoFrames();
  mkdirSync(screenshotDir, { recursive: true });
  writeFileSync(join(screenshotDir, `${name}.png`), await opened.screenshot());
}

async function storedReport(opened: NivraSession) {
  await opened.settleSaves();
  const loaded = await opened.invoke('load_data', {});
  return loaded.ok && typeof loaded.value === 'string' ? (JSON.parse(loaded.value) as AppData).dialogs[0]?.importReport : undefined;
}

describe('dialog insights in the desktop window', () => {
  it.each<[Language, number]>([
    ['en', 1400],
    ['ru', 980],
    ['de', 1400],
    ['en', 980],
    ['ru', 1400],
    ['de', 980],
  ])('asks the date order, draws the rhythm and opens a data table by keyboard (%s, %i px)', async (language, width) => {
    const t = textsFor(language);
    const opened = await openMirror(language, width);
    await opened.sendKeys(await opened.find('.import-card input[type="file"]'), UNDECIDABLE_EXPORT);
    await eventually(async () => (await opened.execute('return document.querySelector(".import-card input[name=title]").value;')) === 'android_short-chat_2018',
      'the file to reach the form');
    await opened.click(await opened.find('.import-card .btn-primary'));
    await opened.waitFor('.preview-card .date-order-question');
    expect(await texts(opened, '.preview-card .import-report-line')).toEqual([
      t.insights.formatLine({ format: t.insights.formats.whatsapp_android }),
      t.insights.dateOrderBases.undecidable(),
      t.insights.clocks['24h'],
    ]);
    expect(await texts(opened, '.rhythm-card .rhythm-note')).toEqual([t.insights.undecidedTimes]);
    await opened.click(await opened.find('.preview-card .date-order-question input[value="month_first"]'));
    await opened.waitFor('.rhythm-card .length-figure');
    await screenshotAt(opened, '.preview-card .import-report', `desktop-insights-preview-${language}-${String(width)}`);

    await opened.click(await opened.find('.preview-card .btn-secondary'));
    await opened.waitFor('.dialog-card');
    await opened.waitFor('.rhythm-card .length-figure');
    expect((await storedReport(opened))?.dateOrderBasis).toBe('chosen');
    expect(await storedReport(opened)).toMatchObject({ dateOrder: 'month_first', format: 'whatsapp_android' });

    // From the heatmap's table disclosure, Tab reaches the reply times' one and Enter opens it.
    await opened.execute('document.querySelector(".rhythm-card .heatmap-figure .chart-table summary").focus();');
    const window = mainWindow();
    if (window === undefined) throw new Error('no Nivra window on the display');
    pressKeys({ id: window }, 'Tab', 'Return');
    await opened.waitFor('.rhythm-card .reply-figure table');
    expect(await texts(opened, '.rhythm-card .reply-figure thead th')).toEqual([
      t.insights.columns.participant, t.insights.columns.medianReply, t.insights.columns.replies,
    ]);
    await screenshotAt(opened, '.rhythm-card', `desktop-insights-rhythm-${language}-${String(width)}`);
    // Month first, this export runs forward in time: no step back.
    expect(await opened.execute('return document.querySelector(".rhythm-card").textContent.includes(arguments[0]);', t.insights.backwardSteps({ count: '1' }))).toBe(false);
    expect(await opened.execute('return document.documentElement.scrollWidth <= window.innerWidth;')).toBe(true);
  }, 180_000);

  it('keeps a pasted export too long for the text area by its size, parses it and clears it (ru)', async () => {
    const t = textsFor('ru');
    const opened = await openMirror('ru', 1400);
    const text = longPastedExport();
    // What the browser hands the page on Ctrl+V: a paste event carrying the clipboard's text.
    await opened.execute(`const field = document.querySelector('.import-card textarea[name="paste"]');
      field.focus();
      const data = new DataTransfer();
      data.setData('text/plain', arguments[0]);
      field.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));`, text);
    await opened.waitFor('.import-card .long-paste');
    expect(await texts(opened, '.import-card .long-paste p')).toEqual([
      t.dialogs.longPaste({ lines: formatCount(1_500, t.locale), characters: formatCount(text.length, t.locale) }),
    ]);
    expect(await opened.execute('return document.querySelector(".import-card textarea") === null && document.activeElement.closest(".long-paste") !== null;')).toBe(true);
    await screenshotAt(opened, '.import-card', 'desktop-long-paste-ru');

    await opened.click(await opened.find('.import-card .btn-primary'));
    await opened.waitFor('.preview-card');
    expect((await texts(opened, '.preview-card .preview-stats'))[0]).toContain(t.dialogs.stats({ messages: 1_500, participants: 2 }));
    await opened.click(await opened.find('.import-card .long-paste button'));
    await opened.waitFor('.import-card textarea[name="paste"]');
    expect(await opened.execute('const field = document.querySelector(".import-card textarea[name=paste]"); return field.value === "" && field === document.activeElement;')).toBe(true);
  }, 120_000);
});
