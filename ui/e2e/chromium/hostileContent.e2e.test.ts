// Every text that reaches a screen from outside (what the user writes, what
// the model answers, what an imported export or a restored backup holds) is
// shown as text: the table of hostile texts goes through every screen, and
// none of them may run, create an element, widen the page past the window or
// turn the app's own words around.
import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import type { Locator, Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { defaultAppData } from '../../document/defaults';
import type { AppData, DialogImport, DialogReport, SelfMapCategory } from '../../document/types';
import { buildBackup } from '../../export/backup';
import { textsFor } from '../../i18n/languages';
import type { RouteName } from '../../shell/routes';
import { HOSTILE_TEXTS, PWNED_FLAG, shownPart } from '../hostileTexts';
import { SCREENSHOT_DIR, type OpenedApp } from './app';
import { useBrowserWithModel } from './browserWithModel';
import { DialogMirrorPage } from './pages/DialogMirrorPage';
import { ExportScreen } from './pages/ExportScreen';
import { SelfMapPage } from './pages/SelfMapPage';
import { SessionsPage } from './pages/SessionsPage';
import { SettingsScreen } from './pages/SettingsScreen';
import { inspectScreen } from './screenInspection';

const AT = '2026-05-01T10:00:00.000Z';
const TEXTS = HOSTILE_TEXTS.map((hostile) => hostile.text);
const en = textsFor('en');
/** Pages full of 20,000-character lines take a while to lay out on a busy machine. */
const SLOW = 240_000;
/** The confirmations the flows below answer; any other dialog is something that ran. */
const EXPECTED_QUESTIONS: readonly string[] = [en.exportView.restoreConfirm];

/** `count` texts of the table from position `from` on, wrapping round. */
function rotation(from: number, count: number): string[] {
  return Array.from({ length: count }, (_, offset) => TEXTS[(from + offset) % TEXTS.length] ?? '');
}

function documentText(change: (data: AppData) => AppData = (data) => data): string {
  return JSON.stringify(change(defaultAppData(new Date(AT), 'en')));
}

function withOllama(endpoint: string): (data: AppData) => AppData {
  return (data) => ({ ...data, settings: { ...data.settings, provider: 'ollama', ollamaEndpoint: endpoint, ollamaModel: 'llama3.2:3b' } });
}

/** Which texts of the table go into which field of a dialog report: every text in some field, every field with some markup. */
const REPORT_FIELDS = {
  summary: rotation(0, TEXTS.length - 1),
  patterns: rotation(0, 4),
  conflictCycles: rotation(4, 2),
  needsAndBoundaries: rotation(6, 5),
  repairMoments: rotation(1, 3),
  closenessMoments: rotation(4, 3),
  ruptureMoments: rotation(7, 3),
  userCommunicationNotes: rotation(2, 4),
  openQuestions: rotation(5, 5),
  possibleSelfMapItems: rotation(3, 4),
};

/** The model's answer on the imported export below, where message 2k+1 carries hostile text k. */
function reportAnswer(): string {
  const cite = (text: string) => [TEXTS.indexOf(text) * 2 + 1];
  const moments = (texts: readonly string[]) => texts.map((text) => ({ title: text, description: text, evidence: cite(text) }));
  return JSON.stringify({
    summary: REPORT_FIELDS.summary.join('\n'),
    patterns: REPORT_FIELDS.patterns.map((text) => ({ title: text, hypothesis: text, confidence: 'low', evidence: cite(text) })),
    conflictCycles: REPORT_FIELDS.conflictCycles.map((text) => ({ title: text, steps: [text], possibleTrigger: text, possibleProtectiveStrategies: [text], evidence: cite(text) })),
    needsAndBoundaries: REPORT_FIELDS.needsAndBoundaries.map((text) => ({ category: 'need', text, whose: 'user', confidence: 'low', evidence: cite(text) })),
    repairMoments: moments(REPORT_FIELDS.repairMoments),
    closenessMoments: moments(REPORT_FIELDS.closenessMoments),
    ruptureMoments: moments(REPORT_FIELDS.ruptureMoments),
    communicationNotes: REPORT_FIELDS.userCommunicationNotes,
    openQuestions: REPORT_FIELDS.openQuestions,
    selfMapItems: REPORT_FIELDS.possibleSelfMapItems.map((text) => ({ category: 'value', text, confidence: 'low' })),
  });
}

/** A Telegram export of one chat: each hostile text is a sender's name and that sender's message, answered by "Me". */
function telegramExport(): string {
  const messages = TEXTS.flatMap((text, index) => [
    { id: index * 2 + 1, type: 'message', date: '2024-03-02T18:04:11', from: text, text },
    { id: index * 2 + 2, type: 'message', date: '2024-03-02T18:05:00', from: 'Me', text: 'I see.' },
  ]);
  return JSON.stringify({ name: TEXTS[0], type: 'personal_chat', id: 1, messages });
}

/** A document holding the table in every text it has: notes, reflections, the map, a dialog, its report, the summary. */
/** The model tag the restored settings name: markup, shown back in the model's status line. */
const HOSTILE_MODEL = TEXTS[2] ?? '';

function hostileDocument(endpoint: string): AppData {
  const base = defaultAppData(new Date(AT), 'en');
  const stamps = { createdAt: AT, updatedAt: AT };
  const participants = TEXTS.map((text, index) => ({ id: `p_${String(index)}`, displayName: text, anonymizedName: `Person ${String(index + 1)}` }));
  const dialog: DialogImport = {
    id: 'dialog_hostile',
    // The direction overrides: the title is also quoted in lines of the app's own.
    title: HOSTILE_TEXTS.find((hostile) => hostile.name === 'direction overrides')?.text ?? '',
    sourceType: 'manual_paste',
    parsedMessages: TEXTS.map((text, index) => ({ id: `msg_${String(index)}`, participantId: `p_${String(index)}`, text, timestamp: text.slice(0, 40), sourceLine: index + 1 })),
    participants,
    ...stamps,
    deleteRawAfterAnalysis: true,
  };
  const ids = (text: string) => [`msg_${String(TEXTS.indexOf(text))}`];
  const moments = (group: string, texts: readonly string[]) => texts.map((text, index) => ({ id: `moment_${group}${String(index)}`, title: text, description: text, messageIds: ids(text) }));
  const report: DialogReport = {
    id: 'report_hostile',
    dialogImportId: dialog.id,
    focus: ['conflict'],
    title: `Dialog Mirror · ${TEXTS[0] ?? ''}`,
    summary: REPORT_FIELDS.summary.join('\n'),
    patterns: REPORT_FIELDS.patterns.map((text, index) => ({ id: `pattern_${String(index)}`, title: text, hypothesis: text, confidence: 'low', evidenceMessageIds: ids(text) })),
    conflictCycles: REPORT_FIELDS.conflictCycles.map((text, index) => ({ id: `cycle_${String(index)}`, title: text, steps: [text], possibleTrigger: text, possibleProtectiveStrategies: [text], evidenceMessageIds: ids(text) })),
    needsAndBoundaries: REPORT_FIELDS.needsAndBoundaries.map((text, index) => ({ id: `need_${String(index)}`, category: 'need', text, whose: 'both', confidence: 'low', evidenceMessageIds: ids(text) })),
    repairMoments: moments('repair', REPORT_FIELDS.repairMoments),
    closenessMoments: moments('closeness', REPORT_FIELDS.closenessMoments),
    ruptureMoments: moments('rupture', REPORT_FIELDS.ruptureMoments),
    userCommunicationNotes: REPORT_FIELDS.userCommunicationNotes,
    openQuestions: REPORT_FIELDS.openQuestions,
    possibleSelfMapItems: REPORT_FIELDS.possibleSelfMapItems.map((text) => ({ category: 'value', text, confidence: 'low' })),
    createdAt: AT,
    source: 'llm',
    evidenceQuotes: Object.fromEntries(dialog.parsedMessages.map((message, index) => [message.id, { messageId: message.id, index: index + 1, participantId: message.participantId, text: message.text }])),
  };
  const categories: readonly SelfMapCategory[] = ['desire', 'fear', 'pattern', 'part', 'value'];
  return {
    ...base,
    sessionEntries: TEXTS.map((text, index) => ({
      id: `entry_${String(index)}`,
      sessionId: 'desires',
      content: text,
      aiReflection: text,
      suggestedItems: [{ category: 'desire', text, confidence: 'low' }],
      ...stamps,
    })),
    completedSessions: Object.fromEntries(base.sessions.map((session) => [session.id, AT])),
    selfMap: {
      items: TEXTS.map((text, index) => ({
        id: `self_${String(index)}`,
        category: categories[index % categories.length] ?? 'desire',
        text,
        confidence: 'medium',
        ...(index % 2 === 0 ? { sourceReportId: report.id } : { sourceSessionId: 'desires' }),
        userEdited: false,
        ...stamps,
      })),
      updatedAt: AT,
    },
    dialogs: [dialog],
    dialogReports: [report],
    routeSummary: { text: TEXTS.join('\n'), source: 'llm', createdAt: AT },
    settings: { ...base.settings, provider: 'ollama', ollamaEndpoint: endpoint, ollamaModel: HOSTILE_MODEL, anonymizeDialogNames: false },
  };
}

/** The screen shows each expected text as text, and nothing of the table ran, was built or spilled over. */
async function expectShownAsText(page: Page, screen: string, expected: readonly string[]): Promise<void> {
  const findings = await inspectScreen(page, PWNED_FLAG, expected.map(shownPart));
  expect(findings, screen).toEqual({ flag: undefined, injected: [], overflowing: [], unisolated: [], missing: [] });
}

/**
 * The same over a long list, which draws only the cards in view: the page
 * scrolled a window at a time from the top, every view clean, every text
 * found in some view.
 */
async function expectListShownAsText(page: Page, screen: string, expected: readonly string[]): Promise<void> {
  let missing: readonly string[] = expected.map(shownPart);
  await page.evaluate(() => { window.scrollTo(0, 0); });
  for (let step = 0; step < 200 && missing.length > 0; step += 1) {
    const findings = await inspectScreen(page, PWNED_FLAG, missing);
    expect({ ...findings, missing: [] }, screen).toEqual({ flag: undefined, injected: [], overflowing: [], unisolated: [], missing: [] });
    missing = findings.missing;
    const moved = await page.evaluate(() => new Promise<boolean>((resolve) => {
      const before = window.scrollY;
      window.scrollBy(0, innerHeight);
      requestAnimationFrame(() => requestAnimationFrame(() => { resolve(window.scrollY !== before); }));
    }));
    if (!moved) break;
  }
  expect(missing, screen).toEqual([]);
}

function expectNoStrayDialogs(questions: readonly string[]): void {
  expect(questions.filter((question) => !EXPECTED_QUESTIONS.includes(question))).toEqual([]);
}

/** Scrolls down a window at a time until a card of a long list is drawn, then brings it into view. */
async function scrollUntilDrawn(page: Page, card: Locator): Promise<void> {
  for (let step = 0; step < 200 && (await card.count()) === 0; step += 1) {
    await page.evaluate(() => new Promise((resolve) => { window.scrollBy(0, innerHeight); requestAnimationFrame(() => requestAnimationFrame(resolve)); }));
  }
  await card.scrollIntoViewIfNeeded();
}

/** The window as the user sees it; pages this long are too slow to capture whole. */
async function screenshot(page: Page, name: string): Promise<void> {
  await mkdir(SCREENSHOT_DIR, { recursive: true });
  // Cards just scrolled into view are laid out and painted in the next frames
  // (content-visibility: auto), after which the picture shows their text.
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  await page.screenshot({ path: join(SCREENSHOT_DIR, `${name}.png`) });
}

describe('hostile texts on every screen in Chromium', () => {
  const browser = useBrowserWithModel();

  /** Opens the app on a document and records every dialog the page raises, answering yes. */
  async function open(storedDocument: string, width?: number): Promise<OpenedApp & { questions: string[] }> {
    const opened = await browser.app.open({ storedDocument, ...(width === undefined ? {} : { width }) });
    const questions: string[] = [];
    opened.page.on('dialog', (dialog) => {
      questions.push(dialog.message());
      void dialog.accept();
    });
    await opened.frame.waitUntilShown();
    return { ...opened, questions };
  }

  it('keeps typed notes, the model\'s reflections and typed Self Map items as text on the route, the map, home and the export', async () => {
    await browser.ollama.scriptChats(TEXTS.map((text) => ({ content: JSON.stringify({ reflection: text, selfMapItems: [{ category: 'desire', text, confidence: 'low' }] }) })));
    const opened = await open(documentText(withOllama(browser.ollama.endpoint)));
    const { frame, page } = opened;
    const sessions = new SessionsPage(page);
    await frame.goTo('sessions');
    for (const [index, text] of TEXTS.entries()) {
      await sessions.write(text);
      await sessions.reflect(index + 1);
    }
    // A failing model's error text reaches the reflection too.
    await browser.ollama.scriptChats([{ status: 500, body: HOSTILE_MODEL }]);
    await sessions.write('One more.');
    await sessions.reflect(TEXTS.length + 1);
    await expect.poll(() => sessions.reflectionOf(sessions.note(0)).textContent()).toContain(HOSTILE_MODEL);
    await expectListShownAsText(page, 'sessions', TEXTS);

    await frame.goTo('selfmap');
    const map = new SelfMapPage(page);
    for (const text of TEXTS) await map.add('value', text);
    // All in one group, which says how many it holds (it draws those in view).
    await expect.poll(() => page.locator('.item-list > [role="listitem"]').first().getAttribute('aria-setsize')).toBe(String(TEXTS.length));
    await expectListShownAsText(page, 'selfmap', TEXTS);

    await frame.goTo('home');
    await expectShownAsText(page, 'home', []);
    await frame.goTo('export');
    await expectShownAsText(page, 'export', TEXTS);
    expectNoStrayDialogs(opened.questions);
  }, SLOW);

  it('keeps the names and messages of an imported export and the model\'s report on it as text', async () => {
    const opened = await open(documentText(withOllama(browser.ollama.endpoint)));
    const { frame, page } = opened;
    await frame.goTo('dialogs');
    const mirror = new DialogMirrorPage(page);
    await mirror.chooseFileContent(`${TEXTS[2] ?? ''}.json`, telegramExport());
    await expect.poll(() => mirror.pasteField.inputValue()).not.toBe('');
    await mirror.parseButton.click();
    await mirror.preview.waitFor();
    // The choice list names every participant; the preview shows the first messages.
    await expectShownAsText(page, 'dialog preview', TEXTS);
    await screenshot(page, 'hostile-dialog-preview');

    await mirror.participantChoice.selectOption('p_me');
    await browser.ollama.scriptChats([{ content: reportAnswer() }]);
    await mirror.analyseButton.click();
    await mirror.reports.first().waitFor();
    await page.locator('.report-card details').evaluateAll((disclosures) => {
      for (const disclosure of disclosures) (disclosure as HTMLDetailsElement).open = true;
    });
    await expectShownAsText(page, 'dialog report', TEXTS);
    await mirror.suggestionButton(mirror.reports.first()).click();
    await frame.goTo('selfmap');
    await expectShownAsText(page, 'selfmap from a report', [TEXTS[3] ?? '']);
    expectNoStrayDialogs(opened.questions);
  }, SLOW);

  it.each([1400, 800])('keeps every text of a restored backup as text on every screen, %i pixels wide', async (width) => {
    const opened = await open(documentText(), width);
    const { frame, page } = opened;
    await frame.goTo('export');
    const exportScreen = new ExportScreen(page);
    const backup = { name: 'nivra-backup-2026-05-01.json', mimeType: 'application/json', buffer: Buffer.from(buildBackup(hostileDocument(browser.ollama.endpoint))) };
    await exportScreen.restoreInput.setInputFiles(backup);
    await expect.poll(() => exportScreen.resultLine.textContent()).toBe(en.exportView.restored);
    expect(opened.questions).toEqual([en.exportView.restoreConfirm]);

    const screens: [RouteName, readonly string[]][] = [
      ['home', []],
      ['sessions', TEXTS],
      ['selfmap', TEXTS],
      ['dialogs', []],
      ['export', TEXTS],
      ['settings', []],
    ];
    for (const [route, expected] of screens) {
      await frame.goTo(route);
      await frame.pageHeading.waitFor();
      // Every note is written in the first session.
      if (route === 'sessions') await new SessionsPage(page).sessionButton('desires').click();
      await expectShownAsText(page, route, expected);
      if (route === 'sessions') {
        await scrollUntilDrawn(page, page.locator('.note-card').filter({ hasText: 'evil.exe' }));
        await screenshot(page, `hostile-restored-sessions-${String(width)}`);
      }
    }

    // The model writes the route summary again, and checks the restored model tag.
    const rewritten = rotation(1, TEXTS.length - 1);
    await browser.ollama.scriptChats([{ content: rewritten.join('\n') }]);
    await frame.goTo('sessions');
    const summary = new SessionsPage(page).summaryCard;
    // From the keyboard: the button sits far down the page, and the notes
    // beside it are measured as they are drawn there; the page's scroll
    // follows them, which can move the button from under a pointer between
    // aiming and pressing. A focused button is pressed wherever it went.
    await summary.getByRole('button', { name: en.sessions.summaryRewrite }).press('Enter');
    // Compared as the summary's start, so a failure shows what the summary said instead.
    const first = rewritten[0] ?? '';
    await expect.poll(async () => (await summary.locator('.summary-text').textContent())?.slice(0, first.length)).toBe(first);
    await expectShownAsText(page, 'rewritten summary', rewritten);
    await frame.goTo('settings');
    const settings = new SettingsScreen(page);
    await settings.checkButton.click();
    await expect.poll(() => settings.modelLine.textContent()).toContain(HOSTILE_MODEL);
    await expectShownAsText(page, 'settings after the model check', [HOSTILE_MODEL]);

    await frame.goTo('dialogs');
    const mirror = new DialogMirrorPage(page);
    await mirror.savedRow(0).locator('.btn-secondary').click();
    await mirror.reports.first().waitFor();
    await page.locator('.report-card details').evaluateAll((disclosures) => {
      for (const disclosure of disclosures) (disclosure as HTMLDetailsElement).open = true;
    });
    await expectShownAsText(page, 'restored dialog and report', TEXTS);
    await screenshot(page, `hostile-restored-report-${String(width)}`);
    expectNoStrayDialogs(opened.questions);
  }, SLOW);
});
