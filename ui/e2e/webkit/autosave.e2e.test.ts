// The autosave through the real window, as a property: random sequences of
// document updates, each followed by a save, and after every save the
// decrypted file is exactly JSON.stringify of the page's document. Most saves
// carry only the changed members, which the host splices into its copy.
import { afterEach, describe, expect, it } from 'vitest';
import { withSavesFailing } from './failingSaves';
import { NivraSession } from './webdriver';

const kinds = ['note', 'selfMapEdit', 'dialogImport', 'dialogDelete', 'settings', 'restore', 'summary', 'oddMember'] as const;
type Kind = (typeof kinds)[number];

// Runs in the page: applies the updates through the keeper, as the screens
// do, waits for the save, and reports the document's text. Records which save
// bodies the bridge posted.
const stepInPage = `
  const [seed, steps, done] = arguments;
  let state = seed >>> 0;
  const random = () => { state = (Math.imul(state, 1664525) + 1013904223) >>> 0; return state / 2 ** 32; };
  const pick = (list) => list[Math.floor(random() * list.length)];
  const words = ['tired', 'again', 'завтра', 'прости', 'müde', 'später', '🙂', '"quoted"', 'back\\\\slash', 'line\\nbreak', '\\u2028'];
  const sentence = (n) => Array.from({ length: n }, () => pick(words)).join(' ');
  const now = () => new Date(1_700_000_000_000 + Math.floor(random() * 1e10)).toISOString();
  const id = (prefix) => prefix + '_' + crypto.randomUUID();
  const keeper = window.__nivraKeeper;
  if (!window.__savesPosted) {
    window.__savesPosted = [];
    const original = window.fetch;
    window.fetch = (url, init) => {
      const command = init?.headers?.['X-Nivra-Command'];
      if (command) window.__savesPosted.push(command);
      return original(url, init);
    };
  }
  const updates = {
    note: (d) => ({ ...d, sessionEntries: [{ id: id('entry'), sessionId: pick(d.sessions).id, content: sentence(12),
      createdAt: now(), updatedAt: now() }, ...d.sessionEntries] }),
    selfMapEdit: (d) => {
      const items = d.selfMap.items.length === 0 || random() < 0.3
        ? [{ id: id('self'), category: 'fear', text: sentence(5), confidence: 'low', userEdited: false, createdAt: now(), updatedAt: now() }, ...d.selfMap.items]
        : d.selfMap.items.map((item, i) => i === Math.floor(random() * d.selfMap.items.length) ? { ...item, text: sentence(6), userEdited: true, updatedAt: now() } : item);
      return { ...d, selfMap: { ...d.selfMap, items, updatedAt: now() } };
    },
    dialogImport: (d) => {
      const messages = Array.from({ length: 200 }, (_, i) => ({ id: id('msg'), participantId: i % 2 ? 'p_ben' : 'p_anna',
        text: sentence(10), timestamp: '15.01.23 10:30', sourceLine: i + 1 }));
      return { ...d, dialogs: [{ id: id('dialog'), title: sentence(3), sourceType: 'plain_text', rawText: sentence(50), parsedMessages: messages,
        participants: [{ id: 'p_anna', displayName: 'Anna' }, { id: 'p_ben', displayName: 'Ben' }],
        createdAt: now(), updatedAt: now(), deleteRawAfterAnalysis: false }, ...d.dialogs] };
    },
    dialogDelete: (d) => d.dialogs.length === 0 ? d : { ...d, dialogs: d.dialogs.filter((_, i) => i !== Math.floor(random() * d.dialogs.length)) },
    settings: (d) => ({ ...d, settings: { ...d.settings, language: pick(['en', 'ru', 'de']), dialogRetentionDays: Math.floor(random() * 60) } }),
    // A restored backup: every member is a new value.
    restore: (d) => ({ ...JSON.parse(JSON.stringify(d)), settings: { ...d.settings, redactDialogs: random() < 0.5 } }),
    summary: (d) => {
      if (d.routeSummary) { const { routeSummary, ...rest } = d; return rest; }
      return { ...d, routeSummary: { text: sentence(30), createdAt: now(), provider: 'mock' } };
    },
    oddMember: (d) => ({ ...d, ['x"\\\\\\n🙂' + Math.floor(random() * 3)]: sentence(2) }),
  };
  for (const kind of steps) keeper.setData(updates[kind]);
  keeper.flush().then(() => {
    const state = keeper.state;
    done({ text: JSON.stringify(state.data), saveError: state.saveError ?? null, posted: window.__savesPosted.splice(0) });
  });`;

interface Step { text: string; saveError: string | null; posted: string[] }

const sessions: NivraSession[] = [];
afterEach(async () => {
  for (const session of sessions.splice(0)) await session.close();
});

function seededKinds(seed: number, count: number): Kind[][] {
  let state = seed;
  const next = () => { state = (Math.imul(state, 48271) + 11) >>> 0; return state / 2 ** 32; };
  return Array.from({ length: count }, () => Array.from({ length: 1 + Math.floor(next() * 2) }, () => kinds[Math.floor(next() * kinds.length)] as Kind));
}

// Through the document channel's shared memory and through the posts of a
// page without it; only posts can be counted, from the page's fetch.
describe.each<'shared' | 'messages'>(['shared', 'messages'])('autosave through the window (%s)', (documentChannel) => {
  it.each([[11], [2024]])('keeps the file equal to the page document over random updates (seed %i)', async (seed) => {
    const session = await NivraSession.start({ documentChannel });
    sessions.push(session);
    await session.waitForFirstSave();
    const failAt = new Set([6, 13]);
    const posted: string[] = [];
    let lastStored = String((await session.invoke('load_data', {})).value);
    for (const [index, steps] of seededKinds(seed, 24).entries()) {
      const run = async () => (await session.executeAsync(stepInPage, seed * 1000 + index, steps)) as Step;
      let step: Step | undefined;
      if (failAt.has(index)) {
        await withSavesFailing(session, async () => { step = await run(); });
        expect(step?.saveError, `step ${String(index)} ${steps.join('+')}`).toMatch(/^Could not write /);
        expect((await session.invoke('load_data', {})).value).toBe(lastStored);
        posted.push(...(step?.posted ?? []));
        continue;
      }
      step = await run();
      posted.push(...step.posted);
      expect(step.saveError, `step ${String(index)} ${steps.join('+')}`).toBeNull();
      lastStored = String((await session.invoke('load_data', {})).value);
      expect(lastStored === step.text, `step ${String(index)} ${steps.join('+')}`).toBe(true);
    }
    // Changes travel alone except after the failures.
    const counted = documentChannel === 'messages';
    expect(posted.filter((command) => command === 'save_changes').length >= 18 || !counted).toBe(true);
    expect(posted.filter((command) => command === 'save_data').length <= 4 || !counted).toBe(true);
  });
});
