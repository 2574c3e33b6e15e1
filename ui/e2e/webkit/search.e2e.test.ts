// Search in the real window, in English, Russian and German: Ctrl+K reaches
// the field, a query folded from the texts' spelling finds every kind, and
// the arrow keys and Enter open a Self Map card, a note's reflection, a
// message among its neighbours and a report finding, each focused and in
// view. With screenshots of the results and of an opened item.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { textsFor, type Language } from '../../i18n/languages';
import type { SearchKind } from '../../search/sources';
import { SEARCH_CASES, searchDocument, TARGET } from '../searchCase';
import { DesktopPages } from './desktopPages';
import { NivraSession } from './webdriver';

const CONTROL = '\uE009';
const DOWN = '\uE015';
const ENTER = '\uE007';
const screenshotDir = join(import.meta.dirname, '../../../artifacts/screenshots');

/** The focused element's nearest item marker, and whether it is in the window. */
const FOCUSED_ITEM = `
  const focused = document.activeElement;
  for (const attribute of ['data-note-part', 'data-finding-id', 'data-message-id', 'data-item']) {
    const holder = focused && focused.closest('[' + attribute + ']');
    if (!holder) continue;
    const box = focused.getBoundingClientRect();
    return { attribute, value: holder.getAttribute(attribute), inView: box.bottom > 0 && box.top < innerHeight && box.height > 0 };
  }
  return null;`;

/** The group and place of the focused result. */
const FOCUSED_RESULT = `
  const focused = document.activeElement;
  const group = focused && focused.closest('.search-group');
  if (!group || !focused.classList.contains('search-result')) return null;
  return { kind: group.getAttribute('data-kind'), place: [...group.querySelectorAll('.search-result')].indexOf(focused) };`;

describe('search in the desktop window', () => {
  let session: NivraSession;
  let pages: DesktopPages;
  beforeAll(async () => {
    session = await NivraSession.start();
    await session.settleToEmptyStore();
    pages = new DesktopPages(session);
  });
  afterAll(async () => { await session.close(); });

  async function screenshot(name: string): Promise<void> {
    await session.afterTwoFrames();
    mkdirSync(screenshotDir, { recursive: true });
    writeFileSync(join(screenshotDir, `${name}.png`), await session.screenshot());
  }

  /** Ctrl+K from wherever focus is, then the query typed into the field. */
  async function searchFor(query: string): Promise<void> {
    await session.pressChord(CONTROL, 'k');
    expect(await session.execute('return document.activeElement.classList.contains("search-input");')).toBe(true);
    await session.execute('document.activeElement.select();');
    await session.pressKeys(...Array.from(query));
  }

  /** Arrow Down from the field to the first result of the kind, then Enter. */
  async function openFirst(kind: SearchKind): Promise<void> {
    await session.pressKeys(DOWN);
    for (let step = 0; step < 50; step += 1) {
      const at = (await session.execute(FOCUSED_RESULT)) as { kind: string; place: number } | null;
      if (at?.kind === kind && at.place === 0) {
        await session.pressKeys(ENTER);
        return;
      }
      await session.pressKeys(DOWN);
    }
    throw new Error(`no ${kind} result reached`);
  }

  it.each(['ru', 'de', 'en'] as const)('in %s: finds every kind and opens each item, focused and in view, by keyboard', async (language: Language) => {
    const t = textsFor(language);
    const words = SEARCH_CASES[language];
    await pages.openOn(searchDocument(language));
    // The words were read in a worker, which the page's policy and scheme let run.
    await pages.until(async () => (await session.execute('return window.__nivraSearch.building === false && window.__nivraSearch.counts.live > 0;')) === true, 'the index built');
    expect(await session.execute('return window.__nivraSearch.figures.away;')).toBe(true);
    await searchFor(words.query.slice(0, 1));
    await pages.until(async () => (await pages.text('.search-status')) === t.search.typeMore, 'the ask for more letters');
    await session.pressKeys(...Array.from(words.query.slice(1)));
    const kinds = () => session.execute('return [...document.querySelectorAll(".search-group")].map((group) => group.dataset.kind);') as Promise<string[]>;
    await pages.until(async () => (await kinds()).length === 5, 'results of every kind', 30_000);
    expect(await kinds()).toEqual(['note', 'reflection', 'selfmap', 'message', 'finding']);
    expect((await pages.texts('.search-excerpt mark')).length).toBeGreaterThanOrEqual(6);
    await screenshot(`desktop-search-results-${language}`);

    const cases = [
      ['selfmap', { attribute: 'data-item', value: TARGET.itemId }],
      ['reflection', { attribute: 'data-note-part', value: 'reflection' }],
      ['message', { attribute: 'data-message-id', value: TARGET.messageId }],
      ['finding', { attribute: 'data-finding-id', value: TARGET.findingId }],
    ] as const;
    for (const [kind, expected] of cases) {
      await searchFor(words.query);
      await pages.until(async () => (await kinds()).length === 5, 'the results again');
      await openFirst(kind);
      await pages.until(async () => {
        const item = (await session.execute(FOCUSED_ITEM)) as { attribute: string; value: string; inView: boolean } | null;
        return item?.attribute === expected.attribute && item.value === expected.value && item.inView;
      }, `the ${kind} focused in view`);
      if (kind === 'message') await screenshot(`desktop-search-opened-message-${language}`);
    }
  }, 300_000);
});
