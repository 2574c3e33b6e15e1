import { describe, expect, it } from 'vitest';
import { extractJsonObject } from '../../model/answers';
import { mergeDialogParts, mergeKey } from './merge';
import { sanitizeDialogPart, type SanitizedPart } from './sanitize';
import { messages, texts } from './testing/fixtures';

const dialogMessages = messages(texts(40));
const part = { start: 0, end: 20 };
const sanitize = (answer: Record<string, unknown>) => sanitizeDialogPart(answer, part, dialogMessages, 'report_1');
const ids = (entries: readonly { readonly id: string }[]) => entries.map((entry) => entry.id.split('_')[0]);

describe('sanitizeDialogPart', () => {
  it('keeps complete findings, drops those without title, text, steps or evidence', () => {
    const sanitized = sanitize({
      summary: '  Calm.  ',
      patterns: [
        { title: 'No evidence', hypothesis: 'h', evidence: [] },
        { title: 'Outside', hypothesis: 'h', evidence: [21] },
        { title: '', hypothesis: 'h', evidence: [1] },
        { title: 'Kept', hypothesis: 'h', confidence: 'High', evidence: [2] },
      ],
      conflictCycles: [
        { title: 'No steps', steps: [], evidence: [1] },
        { title: 'Kept', steps: ['', 'step', 3], possibleTrigger: '  ', protectiveStrategies: 'none', evidence: [1] },
      ],
      needsAndBoundaries: [
        { category: 'need', text: '', evidence: [1] },
        { category: 'wish', text: 'Quiet', whose: 'mine', evidence: ['3'] },
      ],
      repairMoments: [{ title: 'Sorry', evidence: [4] }],
      closenessMoments: [{ title: 'Untitled?', description: 'd' }],
      ruptureMoments: 'none',
      communicationNotes: ['a', '', 'b'],
      openQuestions: [null, 'Why?'],
      selfMapItems: [{ category: 'pattern', text: 'Loop', confidence: 'medium' }, { text: '' }],
    });
    expect(sanitized).toEqual({
      summary: 'Calm.',
      patterns: [{ id: expect.stringMatching(/^pattern_/) as unknown, title: 'Kept', hypothesis: 'h', confidence: 'low', evidenceMessageIds: ['msg_2'] }],
      conflictCycles: [
        { id: expect.stringMatching(/^cycle_/) as unknown, title: 'Kept', steps: ['step'], possibleProtectiveStrategies: [], evidenceMessageIds: ['msg_1'] },
      ],
      needsAndBoundaries: [
        { id: expect.stringMatching(/^need_/) as unknown, category: 'need', text: 'Quiet', whose: 'unclear', confidence: 'low', evidenceMessageIds: ['msg_3'] },
      ],
      repairMoments: [{ id: expect.stringMatching(/^moment_/) as unknown, title: 'Sorry', description: '', messageIds: ['msg_4'] }],
      closenessMoments: [],
      ruptureMoments: [],
      userCommunicationNotes: ['a', 'b'],
      openQuestions: ['Why?'],
      possibleSelfMapItems: [{ category: 'pattern', text: 'Loop', confidence: 'medium', sourceReportId: 'report_1' }],
    });
    expect(sanitized.conflictCycles[0]).not.toHaveProperty('possibleTrigger');
  });

  it('cuts every list and text to the limits of one part', () => {
    const many = <T>(entry: T) => Array.from({ length: 50 }, () => entry);
    const long = 'w'.repeat(5000);
    const evidence = Array.from({ length: 20 }, (_, index) => index + 1);
    const sanitized = sanitize({
      summary: long,
      patterns: many({ title: long, hypothesis: long, evidence }),
      conflictCycles: many({ title: 't', steps: many(long), possibleTrigger: long, protectiveStrategies: many(long), evidence }),
      needsAndBoundaries: many({ text: long, evidence }),
      repairMoments: many({ title: long, description: long, evidence }),
      closenessMoments: many({ title: 't', evidence }),
      ruptureMoments: many({ title: 't', evidence }),
      communicationNotes: many(long),
      openQuestions: many(long),
      selfMapItems: many({ text: long }),
    });
    expect(sanitized.summary).toHaveLength(1500);
    expect([sanitized.patterns, sanitized.conflictCycles, sanitized.needsAndBoundaries].map((list) => list.length)).toEqual([4, 2, 5]);
    expect([sanitized.repairMoments, sanitized.closenessMoments, sanitized.ruptureMoments].map((list) => list.length)).toEqual([3, 3, 3]);
    expect([sanitized.userCommunicationNotes.length, sanitized.openQuestions.length, sanitized.possibleSelfMapItems.length]).toEqual([4, 5, 4]);
    expect(sanitized.patterns[0]?.title).toHaveLength(120);
    expect(sanitized.patterns[0]?.hypothesis).toHaveLength(800);
    expect(sanitized.patterns[0]?.evidenceMessageIds).toHaveLength(6);
    const [cycle] = sanitized.conflictCycles;
    expect([cycle?.steps.length, cycle?.steps[0]?.length, cycle?.possibleTrigger?.length]).toEqual([6, 300, 300]);
    expect([cycle?.possibleProtectiveStrategies.length, cycle?.possibleProtectiveStrategies[0]?.length]).toEqual([4, 300]);
    expect(sanitized.needsAndBoundaries[0]?.text).toHaveLength(400);
    expect([sanitized.repairMoments[0]?.title.length, sanitized.repairMoments[0]?.description.length]).toEqual([120, 600]);
    expect(sanitized.userCommunicationNotes[0]).toHaveLength(300);
    expect(sanitized.possibleSelfMapItems[0]?.text).toHaveLength(240);
  });

  it.each([
    ['wrong types everywhere', { summary: 7, patterns: {}, conflictCycles: 'x', needsAndBoundaries: [1, 'two', null, []], repairMoments: [[{ title: 't' }]], communicationNotes: [{}, 5], selfMapItems: {} }],
    ['evidence as objects', { patterns: [{ title: 't', hypothesis: 'h', evidence: { 1: 1 } }, { title: 't', hypothesis: 'h', evidence: [{ n: 1 }] }] }],
    ['negative and enormous numbers', { patterns: [{ title: 't', hypothesis: 'h', evidence: [-1, 1e308, -0] }] }],
    ['nothing at all', {}],
  ])('reads %s as empty values', (_, answer) => {
    const sanitized = sanitize(answer);
    expect(sanitized.summary).toBe('');
    const lists = Object.entries(sanitized).filter(([key]) => key !== 'summary');
    for (const [, list] of lists) expect(list).toEqual([]);
  });

  it('reads a 5 MB answer within the limits', () => {
    const answer = JSON.stringify({
      summary: 's'.repeat(5_000_000),
      patterns: Array.from({ length: 40_000 }, (_, index) => ({ title: `p${index}`, hypothesis: 'h', evidence: [index] })),
    });
    expect(answer.length).toBeGreaterThan(5_000_000);
    const sanitized = sanitize(extractJsonObject(answer) ?? {});
    expect(sanitized.summary).toHaveLength(1500);
    // Entry 0 cites message 0, which no prompt shows.
    expect(sanitized.patterns.map((pattern) => pattern.title)).toEqual(['p1', 'p2', 'p3', 'p4']);
  });

  it('makes ids of the right kinds', () => {
    const evidence = [1];
    const sanitized = sanitize({
      patterns: [{ title: 't', hypothesis: 'h', evidence }],
      conflictCycles: [{ title: 't', steps: ['s'], evidence }],
      needsAndBoundaries: [{ text: 't', evidence }],
      ruptureMoments: [{ title: 't', evidence }],
    });
    expect([...ids(sanitized.patterns), ...ids(sanitized.conflictCycles), ...ids(sanitized.needsAndBoundaries), ...ids(sanitized.ruptureMoments)])
      .toEqual(['pattern', 'cycle', 'need', 'moment']);
  });
});

function partWith(overrides: Partial<SanitizedPart>): SanitizedPart {
  return {
    summary: '',
    patterns: [],
    conflictCycles: [],
    needsAndBoundaries: [],
    repairMoments: [],
    closenessMoments: [],
    ruptureMoments: [],
    userCommunicationNotes: [],
    openQuestions: [],
    possibleSelfMapItems: [],
    ...overrides,
  };
}

const pattern = (id: string, title: string, evidence: string[], confidence: 'low' | 'high' = 'low') => ({
  id,
  title,
  hypothesis: `hypothesis ${id}`,
  confidence,
  evidenceMessageIds: evidence,
});
const range = (from: number, to: number) => Array.from({ length: to - from + 1 }, (_, index) => `msg_${from + index}`);

describe('mergeDialogParts', () => {
  it.each([
    ['Withdrawal after criticism', 'withdrawal — after criticism!', 'withdrawal after criticism'],
    ['  Ärger / WUT ', 'ärger wut', 'ärger wut'],
    ['ОБИДА... и тишина', 'обида и тишина', 'обида и тишина'],
    ['Step 2: pause', 'step 2 pause', 'step 2 pause'],
  ])('gives %j and %j the key %j', (first, second, key) => {
    expect(mergeKey(first)).toBe(key);
    expect(mergeKey(second)).toBe(key);
  });

  it('joins entries of the same key: the first keeps its fields, evidence grows to eight', () => {
    const merged = mergeDialogParts([
      partWith({ patterns: [pattern('pattern_1', 'Withdrawal after criticism', range(1, 6), 'high'), pattern('pattern_2', 'Withdrawal after criticism', range(5, 7))] }),
      partWith({ patterns: [pattern('pattern_3', 'Other', ['msg_30']), pattern('pattern_4', 'withdrawal — after criticism!', range(21, 26))] }),
    ]);
    expect(merged.patterns).toEqual([
      { ...pattern('pattern_1', 'Withdrawal after criticism', [...range(1, 7), 'msg_21'], 'high') },
      pattern('pattern_3', 'Other', ['msg_30']),
    ]);
  });

  it('keys needs by category and text, texts by themselves, and cuts to the report limits', () => {
    const need = (id: string, category: 'need' | 'boundary', text: string) => ({
      id, category, text, whose: 'user' as const, confidence: 'low' as const, evidenceMessageIds: [id],
    });
    const moment = (index: number) => ({ id: `moment_${index}`, title: `Moment ${index % 7}`, description: '', messageIds: [`msg_${index}`] });
    const parts = [0, 1, 2].map((index) =>
      partWith({
        patterns: [1, 2, 3, 4].map((n) => pattern(`pattern_${index}${n}`, `P${index}${n}`, [`msg_${n}`])),
        needsAndBoundaries: [need(`need_${index}a`, 'need', 'Rest.'), need(`need_${index}b`, 'boundary', 'rest'), need(`need_${index}c`, 'need', `Other ${index}`)],
        repairMoments: [1, 2, 3].map((n) => moment(index * 3 + n)),
        userCommunicationNotes: ['Short.', 'short', `Note ${index}a`, `Note ${index}b`],
        openQuestions: ['Why?', `Q${index}a`, `Q${index}b`, `Q${index}c`],
        possibleSelfMapItems: [
          { category: 'value', text: 'Rest matters', confidence: 'low', sourceReportId: 'r' },
          { category: 'fear', text: 'rest MATTERS', confidence: 'high', sourceReportId: 'r' },
          { category: 'fear', text: `Item ${index}a`, confidence: 'high', sourceReportId: 'r' },
          { category: 'fear', text: `Item ${index}b`, confidence: 'high', sourceReportId: 'r' },
        ],
      }),
    );
    const merged = mergeDialogParts(parts);
    expect(merged.patterns.map((entry) => entry.title)).toEqual(['P01', 'P02', 'P03', 'P04', 'P11', 'P12']);
    expect(merged.needsAndBoundaries.map((entry) => [entry.id, entry.evidenceMessageIds])).toEqual([
      ['need_0a', ['need_0a', 'need_1a', 'need_2a']],
      ['need_0b', ['need_0b', 'need_1b', 'need_2b']],
      ['need_0c', ['need_0c']],
      ['need_1c', ['need_1c']],
      ['need_2c', ['need_2c']],
    ]);
    expect(merged.repairMoments.map((entry) => [entry.title, entry.messageIds])).toEqual([
      ['Moment 1', ['msg_1', 'msg_8']],
      ['Moment 2', ['msg_2', 'msg_9']],
      ['Moment 3', ['msg_3']],
      ['Moment 4', ['msg_4']],
      ['Moment 5', ['msg_5']],
    ]);
    expect(merged.userCommunicationNotes).toEqual(['Short.', 'Note 0a', 'Note 0b', 'Note 1a', 'Note 1b']);
    expect(merged.openQuestions).toEqual(['Why?', 'Q0a', 'Q0b', 'Q0c', 'Q1a', 'Q1b']);
    expect(merged.possibleSelfMapItems.map((item) => [item.category, item.text])).toEqual([
      ['value', 'Rest matters'], ['fear', 'Item 0a'], ['fear', 'Item 0b'], ['fear', 'Item 1a'], ['fear', 'Item 1b'], ['fear', 'Item 2a'],
    ]);
  });

  it('joins repeated entries within a single part', () => {
    const merged = mergeDialogParts([partWith({ conflictCycles: [
      { id: 'cycle_1', title: 'Chase', steps: ['a'], possibleProtectiveStrategies: [], evidenceMessageIds: ['msg_1'] },
      { id: 'cycle_2', title: 'chase!', steps: ['b'], possibleTrigger: 't', possibleProtectiveStrategies: ['s'], evidenceMessageIds: ['msg_2'] },
    ] })]);
    expect(merged.conflictCycles).toEqual([
      { id: 'cycle_1', title: 'Chase', steps: ['a'], possibleProtectiveStrategies: [], evidenceMessageIds: ['msg_1', 'msg_2'] },
    ]);
  });
});
