import { describe, expect, it } from 'vitest';
import { dialog, message, report } from '../../document/testFixtures';
import type { EvidenceQuote } from '../../document/types';
import { textsFor } from '../../i18n/languages';
import { evidenceEntries } from './evidenceEntries';

const en = textsFor('en');
const messages = Array.from({ length: 12 }, (_, index) => message(`msg_${index + 1}`, index === 0 ? 'x'.repeat(200) : `text ${index + 1}`));
const live = dialog({ parsedMessages: messages });
const quote = (id: string, index: number): EvidenceQuote => ({ messageId: id, index, participantId: 'p_anna', text: `quote ${index}` });

describe('evidence entries', () => {
  it('labels a plain-text message by its number and opens two messages of context on each side', () => {
    const [entry] = evidenceEntries(['msg_12'], report(), live, false, en);
    expect(entry).toMatchObject({ label: 'message 12', name: 'Anna', shownText: 'text 12' });
    expect(entry?.context?.map((line) => [line.position, line.cited])).toEqual([[10, false], [11, false], [12, true]]);
  });

  it('cuts the closed line to 160 characters and keeps the full text in the context', () => {
    const [entry] = evidenceEntries(['msg_1'], report(), live, true, en);
    expect(entry?.shownText).toBe(`${'x'.repeat(160)}…`);
    expect(entry?.name).toBe('Person A');
    expect(entry?.context?.map((line) => line.position)).toEqual([1, 2, 3]);
    expect(entry?.context?.[0]?.text).toHaveLength(200);
  });

  it('shows the first six cited messages only, and leaves out ids found nowhere', () => {
    const ids = ['msg_9x', ...messages.slice(0, 8).map((m) => m.id)];
    expect(evidenceEntries(ids, report(), live, false, en).map((entry) => entry.messageId)).toEqual(['msg_1', 'msg_2', 'msg_3', 'msg_4', 'msg_5']);
    expect(evidenceEntries(['msg_9x'], report(), live, false, en)).toEqual([]);
  });

  it('reads a purged or deleted dialog from the report quotes, without context', () => {
    const quoted = report({ evidenceQuotes: { msg_4: quote('msg_4', 4) } });
    const purged = dialog({ parsedMessages: [] });
    expect(evidenceEntries(['msg_4'], quoted, purged, false, en)).toEqual([{ messageId: 'msg_4', label: 'message 4', name: 'Anna', shownText: 'quote 4' }]);
    expect(evidenceEntries(['msg_4'], quoted, undefined, false, en)[0]?.name).toBe('Unknown');
  });

  it('finds a cited message where its quote says, reading no other message of a long dialog', () => {
    const many = Array.from({ length: 100_000 }, (_, index) => message(`msg_${index + 1}`, `text ${index + 1}`));
    let reads = 0;
    const counted = new Proxy(many, {
      get(target, key, receiver) {
        if (typeof key === 'string' && /^\d+$/.test(key)) reads++;
        return Reflect.get(target, key, receiver) as unknown;
      },
    });
    const quoted = report({ evidenceQuotes: { msg_90000: quote('msg_90000', 90_000), msg_5: quote('msg_5', 5) } });
    const entries = evidenceEntries(['msg_90000', 'msg_5'], quoted, dialog({ parsedMessages: counted }), false, en);
    expect(entries.map((entry) => [entry.messageId, entry.shownText, entry.context?.length])).toEqual([
      ['msg_90000', 'text 90000', 5],
      ['msg_5', 'text 5', 5],
    ]);
    expect(reads).toBeLessThan(20);
  });

  it('looks a message up by its id when its quote points elsewhere', () => {
    const stale = report({ evidenceQuotes: { msg_7: quote('msg_7', 3) } });
    const [entry] = evidenceEntries(['msg_7'], stale, live, false, en);
    expect([entry?.label, entry?.shownText, entry?.context?.find((line) => line.cited)?.position]).toEqual(['message 7', 'text 7', 7]);
  });
});
