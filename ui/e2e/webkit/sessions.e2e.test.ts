// The guided route and the Self Map in the real desktop window: real clicks
// and key events, the document in the encrypted store, and the local model
// reached through the host's commands (our stand-in server).
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { defaultAppData } from '../../document/defaults';
import { builtInSessions } from '../../document/sessions';
import type { AppData, SelfMapItem } from '../../document/types';
import { textsFor, type Language } from '../../i18n/languages';
import { REFLECTION_SCHEMA } from '../../model/schemas';
import { localizeSession } from '../../domain/localizedSession';
import { buildRouteSummaryPrompt, routeSummaryInputs } from '../../sessions/routeSummary';
import { buildSessionPrompt } from '../../sessions/sessionPrompt';
import { FakeOllama } from '../fake-ollama';
import { DesktopPages } from './desktopPages';
import { NivraSession } from './webdriver';

const AT = '2026-05-01T10:00:00.000Z';
const screenshotDir = join(import.meta.dirname, '../../../artifacts/screenshots');

let session: NivraSession;
let pages: DesktopPages;
let ollama: FakeOllama;

beforeAll(async () => { ollama = await FakeOllama.start(); });
afterAll(async () => { await ollama.close(); });
beforeEach(async () => {
  session = await NivraSession.start();
  await session.settleToEmptyStore();
  pages = new DesktopPages(session);
});
afterEach(async () => { await session.close(); });

function fresh(language: Language, change: (data: AppData) => AppData = (data) => data): AppData {
  return change(defaultAppData(new Date(AT), language));
}

function withOllama(endpoint: string): (data: AppData) => AppData {
  return (data) => ({ ...data, settings: { ...data.settings, provider: 'ollama', ollamaEndpoint: endpoint, ollamaModel: 'llama3.2:3b' } });
}

async function screenshot(name: string): Promise<void> {
  await session.afterTwoFrames();
  mkdirSync(screenshotDir, { recursive: true });
  writeFileSync(join(screenshotDir, `${name}.png`), await session.screenshot());
}

interface ChatRequest { messages: { role: string; content: string }[]; options: Record<string, unknown> }

function desiresIn(language: Language) {
  const stored = builtInSessions.find((candidate) => candidate.id === 'desires');
  if (stored === undefined) throw new Error('the route starts with desires');
  return localizeSession(stored, textsFor(language));
}

describe('the sessions page in the desktop window', () => {
  it.each(['en', 'ru', 'de'] as const)('in %s: reflects offline, adds the suggestion, edits it on the Self Map, and reads "Add" again', async (language) => {
    const t = textsFor(language);
    await pages.openOn(fresh(language));
    await pages.goTo('sessions');
    await session.waitFor('.session-detail textarea');
    await pages.type('.session-detail textarea', 'Ich will Ruhe — Тишина.');
    await pages.clickButton('.session-detail', t.sessions.reflectMock);
    await session.waitFor('.note-card');
    expect(await pages.text('.note-card .note-content')).toBe('Ich will Ruhe — Тишина.');
    expect(await pages.text('.note-card .reflection p')).toContain(t.mock.intro);
    expect(await pages.text('.session-button[data-session="desires"] small')).toBe(t.sessions.savedNotes({ count: 1 }));
    await pages.clickButton('.note-card .suggestion-row', t.common.add);
    await pages.until(async () => (await pages.text('.suggestion-row button')) === t.sessions.added, 'the "Added" button');
    await screenshot(`desktop-sessions-${language}`);

    await pages.goTo('selfmap');
    await session.waitFor('.item-card');
    expect(await pages.text('.item-card .btn-ghost')).toBe(t.selfMap.fromSession({ title: t.sessions.definitions.desires.title }));
    // Real key events; a word, since punctuation alone would leave the duplicate key as it was.
    await pages.type('.item-card textarea', ' ja');
    await pages.until(async () => (await pages.text('.item-card textarea')).endsWith(' ja'), 'the edited text');
    await screenshot(`desktop-selfmap-${language}`);
    const stored = await pages.stored();
    expect(stored.selfMap.items[0]).toMatchObject({ userEdited: true, sourceSessionId: 'desires' });

    await pages.click('.item-card .btn-ghost');
    await session.waitFor('.note-card');
    expect(await pages.text('.suggestion-row button')).toBe(t.common.add);
  });

  it('reflects through the host with exactly the prompt, then stores the offline notice without a reason when the server is gone', async () => {
    const server = await FakeOllama.start();
    await server.use({ name: 'normal', reply: JSON.stringify({ reflection: 'Mirror.', selfMapItems: [{ category: 'desire', text: 'Quiet', confidence: 'high' }] }) });
    await pages.openOn(fresh('en', withOllama(server.endpoint)));
    await pages.goTo('sessions');
    await session.waitFor('.session-detail textarea');
    await pages.type('.session-detail textarea', 'I want quiet.');
    await pages.clickButton('.session-detail', textsFor('en').sessions.reflect);
    await session.waitFor('.note-card');
    expect(await pages.text('.note-card .reflection p')).toBe('Mirror.');
    expect(await pages.texts('.suggestion-row p')).toEqual(['desire: Quiet']);
    const [request] = await server.requests();
    const body = JSON.parse(request?.body ?? '{}') as ChatRequest & { format?: unknown };
    expect(body.messages).toEqual(buildSessionPrompt(desiresIn('en'), 'I want quiet.', 'en'));
    expect(body.format).toEqual(REFLECTION_SCHEMA);

    await server.close();
    await pages.type('.session-detail textarea', 'Second.');
    await pages.clickButton('.session-detail', textsFor('en').sessions.reflect);
    await pages.until(async () => (await pages.count('.note-card')) === 2, 'the second note');
    const stored = await pages.stored();
    expect(stored.sessionEntries[0]?.aiReflection?.split('\n\n').at(-1)).toBe(
      '(Ollama could not be reached, so this is the offline placeholder reflection. )',
    );
    expect(await pages.count('.session-detail .error')).toBe(0);
  });

  it('stores a slow reflection in its session after the user went to the Self Map and back', async () => {
    await ollama.use({ name: 'slow', delayMs: 1500, reply: '{"reflection":"Late.","selfMapItems":[]}' });
    await pages.openOn(fresh('en', withOllama(ollama.endpoint)));
    await pages.goTo('sessions');
    await pages.click('.session-button[data-session="fears"]');
    await pages.type('.session-detail textarea', 'The phone.');
    await pages.clickButton('.session-detail', textsFor('en').sessions.reflect);
    await pages.goTo('selfmap');
    await pages.goTo('sessions');
    await pages.until(async () => (await pages.stored()).sessionEntries.length === 1, 'the late note');
    const stored = await pages.stored();
    expect(stored.sessionEntries.map((entry) => [entry.sessionId, entry.aiReflection])).toEqual([['fears', 'Late.']]);
    await ollama.use({ name: 'normal', reply: null });
  });

  it('merges a duplicate after the confirmation, keeping the older copy with the higher confidence', async () => {
    const older: SelfMapItem = { id: 'self_old', category: 'fear', text: 'Being seen', confidence: 'low', sourceSessionId: 'fears', userEdited: false, createdAt: AT, updatedAt: AT };
    await pages.openOn(fresh('en', (data) => ({ ...data, selfMap: { items: [older], updatedAt: AT } })));
    await pages.goTo('selfmap');
    await session.waitFor('.selfmap-add textarea');
    await session.execute(`const select = document.querySelector('.selfmap-add select');
      Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set.call(select, 'fear');
      select.dispatchEvent(new Event('change', { bubbles: true }));`);
    await pages.type('.selfmap-add textarea', 'being SEEN');
    await pages.click('.selfmap-add button');
    await session.waitFor('.duplicate-notice');
    expect(await pages.text('.duplicate-notice p')).toBe('1 item appears twice on your map.');
    await pages.click('.duplicate-notice button');
    expect(await session.alertText()).toBe('Merge 1 duplicate item? The oldest copy is kept, with the highest confidence.');
    await session.acceptAlert();
    await pages.until(async () => (await pages.count('.item-card')) === 1, 'the merge');
    const stored = await pages.stored();
    expect(stored.selfMap.items).toEqual([{ ...older, confidence: 'medium', userEdited: true }]);
  });

  it('writes the route summary offline and again with the local model after the seventh session is done', async () => {
    const withNote = (data: AppData): AppData => ({
      ...data,
      sessionEntries: [{ id: 'entry_7', sessionId: 'small_next_step', content: 'One call.', createdAt: AT, updatedAt: AT }],
    });
    const t = textsFor('ru');
    await pages.openOn(fresh('ru', withNote));
    await pages.goTo('sessions');
    await pages.click('.session-button[data-session="small_next_step"]');
    await pages.clickButton('.session-detail', t.sessions.markDone);
    await session.waitFor('.route-summary');
    await pages.clickButton('.route-summary', t.sessions.summaryWrite);
    await pages.until(async () => (await pages.count('.route-summary .summary-text')) === 1, 'the offline summary');
    const offline = await pages.stored();
    expect(offline.routeSummary).toMatchObject({ source: 'heuristic', text: routeSummaryInputs(offline, t).offlineText });

    await ollama.use({ name: 'normal', reply: 'Мягкое резюме.' });
    const before = (await ollama.requests()).length;
    await pages.openOn(withOllama(ollama.endpoint)(offline));
    await pages.goTo('sessions');
    await pages.clickButton('.route-summary', t.sessions.summaryRewrite);
    await pages.until(async () => (await pages.text('.route-summary .summary-text')) === 'Мягкое резюме.', 'the model summary');
    await screenshot('desktop-summary-ru');
    const inputs = routeSummaryInputs(offline, t);
    const sent = (await ollama.requests()).slice(before).map((request) => (JSON.parse(request.body) as ChatRequest).messages);
    expect(sent).toEqual([buildRouteSummaryPrompt(inputs.sessionNotes, inputs.selfMapLines, 'ru')]);
    await ollama.use({ name: 'normal', reply: null });
  });
});
