import { describe, expect, it } from 'vitest';
import { defaultAppData } from '../document/defaults';
import { dialog, FIXED_NOW, message, report } from '../document/testFixtures';
import type { AppData, SelfMapItem, SessionEntry } from '../document/types';
import { LiveSearchIndex, SLICE_MS, type SearchAnswer } from './liveIndex';
import type { FrozenPostings } from './postings';
import { startBuildInPlace, type StartBuild } from './postingsBuild';
import { parseQuery } from './query';

function note(id: string, content: string, aiReflection?: string, createdAt = '2026-02-01T00:00:00.000Z'): SessionEntry {
  return { id, sessionId: 'desires', content, ...(aiReflection === undefined ? {} : { aiReflection }), createdAt, updatedAt: createdAt };
}

function item(id: string, text: string, updatedAt = '2026-02-01T00:00:00.000Z'): SelfMapItem {
  return { id, category: 'fear', text, confidence: 'low', userEdited: true, createdAt: updatedAt, updatedAt };
}

function withItems(data: AppData, items: readonly SelfMapItem[]): AppData {
  return { ...data, selfMap: { items, updatedAt: data.selfMap.updatedAt } };
}

/** An index whose slices run when the test says; each look at the clock moves it by `tick` ms. */
function manualIndex(tick = 0, startBuild: StartBuild = () => undefined) {
  const waiting: (() => void)[] = [];
  let time = 0;
  const index = new LiveSearchIndex(
    (work) => {
      waiting.push(work);
    },
    () => (time += tick),
    startBuild,
  );
  return {
    index,
    /** Runs the waiting slices one by one; answers how long each took. */
    finish: (): number[] => {
      const durations: number[] = [];
      while (waiting.length > 0) {
        const start = time;
        (waiting.shift() as () => void)();
        durations.push(time - start);
      }
      return durations;
    },
  };
}

/** What a query finds, as kind and id per result. */
function found(answer: SearchAnswer): string[] {
  return answer.groups.flatMap((group) =>
    group.results.map((result) => {
      switch (result.kind) {
        case 'note':
        case 'reflection':
          return `${result.kind}:${result.entry.id}`;
        case 'selfmap':
          return `selfmap:${result.item.id}`;
        case 'message':
          return `message:${result.message.id}@${String(result.position)}`;
        case 'finding':
          return `finding:${result.report.id}/${result.finding.id ?? result.finding.section}`;
      }
    }),
  );
}

function search(index: LiveSearchIndex, query: string, limit = 20): string[] {
  return found(index.search(parseQuery(query), limit));
}

const base = defaultAppData(FIXED_NOW, 'en');

describe('the live search index', () => {
  it('finds every kind, grouped in order, each result naming its record', () => {
    const { index } = manualIndex();
    const data: AppData = {
      ...withItems(base, [item('self_1', 'Fear of being too much')]),
      sessionEntries: [note('entry_1', 'I fear the phone call', 'A fear of rejection may be here')],
      dialogs: [dialog({ parsedMessages: [message('msg_1', 'Hello'), message('msg_2', 'No fear, just tired')] })],
      dialogReports: [
        report({
          summary: 'Fear and distance.',
          patterns: [{ id: 'pattern_1', title: 'Fearful waiting', hypothesis: 'Maybe.', confidence: 'low', evidenceMessageIds: [] }],
        }),
      ],
    };
    index.follow(data);
    expect(search(index, 'fear')).toEqual([
      'note:entry_1',
      'reflection:entry_1',
      'selfmap:self_1',
      'message:msg_2@2',
      // Same time: the later text first.
      'finding:report_1/pattern_1',
      'finding:report_1/summary',
    ]);
  });

  it('ranks by how many words match, then by how recent the item is', () => {
    const { index } = manualIndex();
    index.follow(
      withItems(base, [
        item('self_old_both', 'quiet morning', '2025-01-01T00:00:00.000Z'),
        item('self_new_one', 'quiet evening', '2026-01-03T00:00:00.000Z'),
        item('self_older_one', 'morning run', '2026-01-02T00:00:00.000Z'),
        item('self_none', 'nothing here', '2026-01-04T00:00:00.000Z'),
      ]),
    );
    expect(search(index, 'morning quiet')).toEqual(['selfmap:self_old_both', 'selfmap:self_new_one', 'selfmap:self_older_one']);
    expect(index.search(parseQuery('morning quiet'), 1).groups[0]).toMatchObject({ total: 3, results: [{ item: { id: 'self_old_both' } }] });
  });

  it('follows an edit, a delete, a merge, an import and a restore without reading unchanged records again', () => {
    const { index } = manualIndex();
    const items = [item('self_1', 'Fear of silence'), item('self_2', 'Fear of silence!'), item('self_3', 'Loud joy')];
    let data = withItems(base, items);
    index.follow(data);
    const { live } = index.counts;

    // An edit re-reads one item.
    data = withItems(data, [{ ...items[0], text: 'Fear of crowds' } as SelfMapItem, items[1] as SelfMapItem, items[2] as SelfMapItem]);
    index.follow(data);
    expect(search(index, 'crowds')).toEqual(['selfmap:self_1']);
    expect(search(index, 'silence')).toEqual(['selfmap:self_2']);
    expect(index.counts).toEqual({ live, dead: 1 });

    // A delete, and a merge that keeps one of two.
    data = withItems(data, data.selfMap.items.filter((entry) => entry.id !== 'self_3'));
    index.follow(data);
    expect(search(index, 'joy')).toEqual([]);
    data = withItems(data, data.selfMap.items.filter((entry) => entry.id !== 'self_2'));
    index.follow(data);
    expect(search(index, 'fear')).toEqual(['selfmap:self_1']);

    // An import adds a dialog's messages; choosing its participant re-reads nothing.
    const imported = dialog({ id: 'dialog_9', parsedMessages: [message('msg_9', 'Silence again')] });
    data = { ...data, dialogs: [imported] };
    index.follow(data);
    expect(search(index, 'silence')).toEqual(['message:msg_9@1']);
    const before = index.counts;
    data = { ...data, dialogs: [{ ...imported, userParticipantId: 'p_anna' }] };
    index.follow(data);
    expect(index.counts).toEqual(before);
    expect(index.search(parseQuery('silence'), 5).groups[0]?.results[0]).toMatchObject({ dialog: { userParticipantId: 'p_anna' } });

    // A restore replaces everything: the old texts are gone and nothing dead is kept.
    const restored: AppData = { ...withItems(defaultAppData(FIXED_NOW, 'de'), [item('self_r', 'Stille')]), sessionEntries: [note('entry_r', 'Neu')] };
    index.follow(restored);
    expect(search(index, 'fear')).toEqual([]);
    expect(search(index, 'silence')).toEqual([]);
    expect(search(index, 'stille')).toEqual(['selfmap:self_r']);
    expect(index.counts).toEqual({ live: 2, dead: 0 });
  });

  it('finds nothing after "Delete everything", and forgets the removed dialog’s words', () => {
    const { index } = manualIndex();
    const data: AppData = {
      ...base,
      sessionEntries: [note('entry_1', 'Secret plan')],
      dialogs: [dialog({ parsedMessages: [message('msg_1', 'Secret meeting')] })],
    };
    index.follow(data);
    expect(search(index, 'secret')).toHaveLength(2);
    // Deleting the dialog builds a fresh index: its words are not kept.
    index.follow({ ...data, dialogs: [] });
    expect(search(index, 'meeting')).toEqual([]);
    expect(index.counts.dead).toBe(0);
    index.follow(defaultAppData(FIXED_NOW, 'en'));
    expect(search(index, 'secret')).toEqual([]);
    expect(index.counts).toEqual({ live: 0, dead: 0 });
    index.drop();
    expect(index.counts).toEqual({ live: 0, dead: 0 });
  });

  it('reads a large document in slices, none longer than a slice, and answers meanwhile', () => {
    // Each reading of the clock moves it by 1 ms; it is read after every text.
    const { index, finish } = manualIndex(1);
    const messages = Array.from({ length: 5000 }, (_, n) => message(`msg_${String(n)}`, `line ${String(n)} about nothing`));
    messages[4999] = message('msg_last', 'the needle at the end');
    index.follow({ ...base, dialogs: [dialog({ parsedMessages: messages })] });
    expect(index.building).toBe(true);
    expect(index.search(parseQuery('needle'), 5)).toEqual({ groups: [], partial: true });
    const slices = finish();
    expect(slices.length).toBeGreaterThan(10);
    // The budget, plus the readings that start the slice and note its end.
    expect(Math.max(...slices)).toBeLessThanOrEqual(SLICE_MS + 3);
    expect(index.building).toBe(false);
    expect(found(index.search(parseQuery('needle'), 5))).toEqual(['message:msg_last@5000']);
  });

  it('keeps changes made while it is still reading', () => {
    const { index, finish } = manualIndex();
    const messages = Array.from({ length: 1000 }, (_, n) => message(`msg_${String(n)}`, `word${String(n)}`));
    let data: AppData = { ...withItems(base, [item('self_1', 'first text')]), dialogs: [dialog({ parsedMessages: messages })] };
    index.follow(data);
    data = withItems(data, [item('self_1', 'second text')]);
    index.follow(data);
    finish();
    expect(search(index, 'first')).toEqual([]);
    expect(search(index, 'second')).toEqual(['selfmap:self_1']);
    expect(search(index, 'word999')).toEqual(['message:msg_999@1000']);
  });

  it('finds phrases only in order, and checks surrogates, controls and markup as plain text', () => {
    const { index } = manualIndex();
    index.follow(
      withItems(base, [
        item('self_1', 'old fear returns'),
        item('self_2', 'fear of the old'),
        item('self_3', '<img src=x onerror=alert(1)> \u202eold\u202c fear \ud800'),
      ]),
    );
    expect(search(index, '"old fear"')).toEqual(['selfmap:self_3', 'selfmap:self_1']);
    expect(search(index, 'img onerror')).toEqual(['selfmap:self_3']);
    expect(search(index, '.*')).toEqual([]);
    expect(search(index, 'fear '.repeat(2000))).toHaveLength(3);
  });

  describe('with the words read away from the page', () => {
    const messages = Array.from({ length: 3000 }, (_, n) =>
      message(`msg_${String(n)}`, n % 3 === 0 ? `Müde again ${String(n)}, "old fear"` : `line ${String(n)} about Straße and ёлка`),
    );
    const large: AppData = {
      ...withItems(base, [item('self_1', 'old fear returns'), item('self_2', 'fear of the old')]),
      sessionEntries: [note('entry_1', 'Tired of the old fear', 'Maybe müde')],
      dialogs: [dialog({ parsedMessages: messages })],
    };
    const queries = ['mude', 'mue', 'old fear', '"old fear"', 'strasse', 'елк', 'line 299', 'nothing'];

    it('answers as an index read in place, and keeps changes made while the build was away', async () => {
      const here = manualIndex();
      here.index.follow(large);
      here.finish();
      const away = manualIndex(0, startBuildInPlace);
      away.index.follow(large);
      expect(away.index.building).toBe(true);
      away.finish();
      // An edit while the postings are on their way.
      const edited = withItems(large, [item('self_1', 'new hope'), large.selfMap.items[1] as SelfMapItem]);
      away.index.follow(edited);
      await Promise.resolve();
      away.finish();
      expect(away.index.building).toBe(false);
      here.index.follow(edited);
      for (const query of [...queries, 'hope']) expect(search(away.index, query), query).toEqual(search(here.index, query));
      expect(search(away.index, 'hope')).toEqual(['selfmap:self_1']);
      expect(away.index.counts).toEqual(here.index.counts);
    });

    it('reads the texts in place when the build away fails, and drops a build overtaken by a restore', async () => {
      const failing: StartBuild = () => ({ add: () => undefined, finish: () => Promise.reject(new Error('no worker')), cancel: () => undefined });
      const { index, finish } = manualIndex(0, failing);
      index.follow(large);
      finish();
      await Promise.resolve();
      finish();
      expect(index.building).toBe(false);
      expect(search(index, 'mude', 1)).toEqual(['reflection:entry_1', 'message:msg_2997@2998']);

      let cancelled = 0;
      let resolveLate: (value: FrozenPostings) => void = () => undefined;
      const late: StartBuild = () => ({
        add: () => undefined,
        finish: () => new Promise((resolve) => { resolveLate = resolve; }),
        cancel: () => { cancelled += 1; },
      });
      const restored = manualIndex(0, late);
      restored.index.follow(large);
      restored.finish();
      restored.index.follow(withItems(defaultAppData(FIXED_NOW, 'de'), [item('self_r', 'Stille')]));
      expect(cancelled).toBe(1);
      resolveLate({ words: ['mude'], starts: Int32Array.of(0, 1), docs: Int32Array.of(0) });
      await Promise.resolve();
      expect(search(restored.index, 'mude')).toEqual([]);
      expect(search(restored.index, 'stille')).toEqual(['selfmap:self_r']);
    });
  });
});
