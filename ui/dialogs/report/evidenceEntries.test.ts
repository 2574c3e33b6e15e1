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
});
