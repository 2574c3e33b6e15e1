import { describe, expect, it } from 'vitest';
import { buildEvidenceQuotes } from './evidence';
import { dialog, message, report } from './testFixtures';

describe('buildEvidenceQuotes', () => {
  const messages = ['a', 'b', 'c', 'd', 'e', 'f'].map((id) => message(`msg_${id}`, `text ${id}`));
  const cites = (...ids: string[]) => ids.map((id) => `msg_${id}`);

  it('quotes cited messages in report order, each once, skipping unknown ids', () => {
    const quoted = buildEvidenceQuotes(
      report({
        patterns: [{ id: 'pattern_1', title: 't', hypothesis: 'h', confidence: 'low', evidenceMessageIds: cites('f', 'a') }],
        conflictCycles: [{ id: 'cycle_1', title: 't', steps: ['s'], possibleProtectiveStrategies: [], evidenceMessageIds: cites('a', 'e') }],
        needsAndBoundaries: [{ id: 'need_1', category: 'need', text: 't', whose: 'user', confidence: 'low', evidenceMessageIds: cites('zz', 'd') }],
        repairMoments: [{ id: 'moment_1', title: 't', description: '', messageIds: cites('c') }],
        closenessMoments: [{ id: 'moment_2', title: 't', description: '', messageIds: cites('b', 'f') }],
        ruptureMoments: [],
      }),
      dialog({ parsedMessages: messages }),
    );
    expect(Object.keys(quoted)).toEqual(cites('f', 'a', 'e', 'd', 'c', 'b'));
    expect(quoted.msg_e).toEqual({ messageId: 'msg_e', index: 5, participantId: 'p_anna', text: 'text e' });
  });

  it('cuts long texts at 280 code units and keeps a timestamp only when there is one', () => {
    const long = message('msg_1', 'y'.repeat(281), '1/15/23 2:30 PM');
    const exact = message('msg_2', 'z'.repeat(280));
    const quoted = buildEvidenceQuotes(report(), dialog({ parsedMessages: [long, exact] }));
    expect(quoted.msg_1).toMatchObject({ timestamp: '1/15/23 2:30 PM', text: `${'y'.repeat(280)}…` });
    expect(quoted.msg_2?.text).toBe('z'.repeat(280));
    expect(quoted.msg_2).not.toHaveProperty('timestamp');
  });

  it('gives an empty object without a dialog or without citations', () => {
    expect(buildEvidenceQuotes(report(), undefined)).toEqual({});
    expect(buildEvidenceQuotes(report({ patterns: [], repairMoments: [] }), dialog())).toEqual({});
  });
});
