import { describe, expect, it } from 'vitest';
import { en } from '../../i18n/en';
import { buildHeuristicReport } from './heuristicReport';
import { dialogOf } from './testing/fixtures';

const report = (texts: readonly string[], overrides = {}, language: 'en' | 'ru' | 'de' = 'en') =>
  buildHeuristicReport(dialogOf(texts, overrides), ['conflict', 'repair'], language);
const ids = (...numbers: number[]) => numbers.map((number) => `msg_${number}`);

describe('buildHeuristicReport', () => {
  it('cites the first messages of each kind, in message order', () => {
    const built = report([
      'Hello?', // 1 question
      'I am sorry, you never listen', // 2 repair + rupture
      'Thank you, I need rest', // 3 closeness + need
      'Why?', // 4 question
      'You always do this', // 5 rupture
      'Fine?', // 6 question
      'What?', // 7 question
      'Really?', // 8 question beyond the first four
    ]);
    expect(built.patterns.map((pattern) => [pattern.title, pattern.confidence, pattern.evidenceMessageIds])).toEqual([
      [en.heuristic.loopTitle, 'low', ids(2, 5)],
      [en.heuristic.rhythmTitle, 'low', ids(1, 2, 3, 4, 5, 6)],
    ]);
    expect(built.conflictCycles[0]?.evidenceMessageIds).toEqual(ids(2, 5, 1, 4, 6, 7));
    expect(built.needsAndBoundaries.map((need) => [need.category, need.whose, need.evidenceMessageIds])).toEqual([
      ['need', 'user', ids(3)],
      ['boundary', 'both', ids(2, 5)],
    ]);
    expect(built.repairMoments.map((moment) => moment.messageIds)).toEqual([ids(2)]);
    expect(built.closenessMoments.map((moment) => moment.messageIds)).toEqual([ids(3)]);
    expect(built.ruptureMoments.map((moment) => moment.messageIds)).toEqual([ids(2, 5)]);
    expect(built.possibleSelfMapItems.map((item) => [item.category, item.confidence, item.sourceReportId])).toEqual([
      ['pattern', 'low', built.id],
      ['open_question', 'medium', built.id],
      ['value', 'low', built.id],
    ]);
    expect(Object.keys(built.evidenceQuotes)).toEqual(ids(2, 5, 1, 3, 4, 6, 7));
  });

  it('fills the fixed texts and the counts', () => {
    // Anna wrote 2 of 3 messages: 4 and 6 characters against 5.
    const built = report(['abcd', 'abcde', 'abcdef']);
    expect(built.title).toBe('Dialog Mirror · Evenings');
    expect(built.summary).toBe(en.heuristic.summary({ messages: 3, percent: 67 }));
    expect(built.summary).toContain('about 67% of them');
    expect(built.patterns[1]?.hypothesis).toBe(en.heuristic.rhythmHypothesis({ mine: 5, theirs: 5 }));
    expect(built.conflictCycles[0]).toMatchObject({
      steps: en.heuristic.cycleSteps,
      possibleTrigger: en.heuristic.cycleTrigger,
      possibleProtectiveStrategies: en.heuristic.cycleStrategies,
    });
    expect(built.userCommunicationNotes).toEqual(en.heuristic.notes);
    expect(built.openQuestions).toEqual(en.heuristic.questions);
    expect(built).toMatchObject({ source: 'heuristic', focus: ['conflict', 'repair'], dialogImportId: 'dialog_1' });
  });

  it.each([
    ['a marked user', 'p_anna_karenina', 67, 5, 5],
    ['no marked user: every message is mine', undefined, 100, 5, 0],
    ['an empty mark', '', 100, 5, 0],
    ['a mark naming nobody', 'p_nobody', 0, 0, 5],
  ])('counts shares and lengths with %s', (_, userParticipantId, share, mine, theirs) => {
    const built = report(['abcd', 'abcde', 'abcdef'], { userParticipantId });
    expect(built.summary).toBe(en.heuristic.summary({ messages: 3, percent: share }));
    expect(built.patterns[1]?.hypothesis).toBe(en.heuristic.rhythmHypothesis({ mine, theirs }));
  });

  it.each([
    ['a share of 12.5 %', ['a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'], ['A', 'B', 'B', 'B', 'B', 'B', 'B', 'B'], 13, 1, 1],
    ['mean lengths of 1.5 and 3.5', ['a', 'bbb', 'cc', 'dddd'], ['A', 'B', 'A', 'B'], 50, 2, 4],
  ])('rounds halves up: %s', (_, texts, senders, share, mine, theirs) => {
    const dialog = dialogOf(texts);
    const parsedMessages = dialog.parsedMessages.map((message, index) => ({
      ...message,
      participantId: senders[index] === 'A' ? 'p_anna_karenina' : 'p_boris_godunov',
    }));
    const built = buildHeuristicReport({ ...dialog, parsedMessages }, ['conflict'], 'en');
    expect(built.summary).toBe(en.heuristic.summary({ messages: texts.length, percent: share }));
    expect(built.patterns[1]?.hypothesis).toBe(en.heuristic.rhythmHypothesis({ mine, theirs }));
  });

  it.each([
    ['2 plain messages', ['a', 'b'], 'low', ids(1, 2)],
    ['3 plain messages', ['a', 'b', 'c'], 'medium', ids(1, 2, 3)],
    ['7 plain messages', ['a', 'b', 'c', 'd', 'e', 'f', 'g'], 'medium', ids(1, 2, 3, 4, 5)],
    ['questions without rupture', ['a?', 'b', 'c?'], 'low', ids(1, 3)],
    ['rupture before questions', ['a?', 'never', 'b?', 'c?'], 'low', ids(2)],
  ])('takes the loop evidence from %s', (_, texts, confidence, evidence) => {
    const built = report(texts);
    expect(built.patterns[0]).toMatchObject({ confidence, evidenceMessageIds: evidence });
    expect(built.needsAndBoundaries[0]?.evidenceMessageIds).toEqual(evidence);
  });

  it('has no moments and two suggestions without lexicon words, and cites a message once in the cycle', () => {
    const plain = report(['Hello', 'Fine']);
    expect([plain.repairMoments, plain.closenessMoments, plain.ruptureMoments]).toEqual([[], [], []]);
    expect(plain.possibleSelfMapItems).toHaveLength(2);
    const both = report(['Sorry, you never call?']);
    expect(both.conflictCycles[0]?.evidenceMessageIds).toEqual(ids(1));
  });

  it('tests the lower-cased text, where a capital I with dot becomes two characters', () => {
    // "xİnie" lower-cases to "xi̇nie": the combining dot is no letter, so "nie" stands alone.
    const built = report(['xİnie', 'ÜBERALL NIE', 'Linie']);
    expect(built.ruptureMoments[0]?.messageIds).toEqual(ids(1, 2));
  });

  it('stops at four questions and five messages per lexicon', () => {
    const built = report(Array.from({ length: 30 }, (_, index) => `Sorry ${index}, never, thanks, please?`));
    expect(built.conflictCycles[0]?.evidenceMessageIds).toEqual(ids(1, 2, 3, 4, 5));
    for (const moments of [built.repairMoments, built.closenessMoments, built.ruptureMoments]) {
      expect(moments[0]?.messageIds).toEqual(ids(1, 2, 3, 4, 5));
    }
  });

  it('builds a report for a dialog without messages', () => {
    const built = report([]);
    expect(built.summary).toContain('found 0 messages');
    expect(built.patterns.map((pattern) => pattern.evidenceMessageIds)).toEqual([[], []]);
    expect(built.evidenceQuotes).toEqual({});
  });

  it.each([
    ['ru', 'В этом офлайн-отчёте найдено 1 сообщение.'],
    ['de', 'Dieser Offline-Bericht hat 1 Nachricht gefunden.'],
  ] as const)('writes the %s texts', (language, start) => {
    const built = report(['a'], {}, language);
    expect(built.title).toBe('Dialog Mirror · Evenings');
    expect(built.summary.startsWith(start)).toBe(true);
  });
});
