// For any dialog and any answers, the reports keep every limit, cite only
// messages of the dialog and quote them as they stand.
import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { QUOTE_MAX_LENGTH } from '../../document/evidence';
import type { DialogImport, DialogReport } from '../../document/types';
import { analyzeDialogWithModel } from './analyzeWithModel';
import { buildHeuristicReport } from './heuristicReport';
import { REPORT_LIMITS } from './merge';
import { dialogOf, ScriptedProvider, type ScriptedAnswer } from './testing/fixtures';

const WORDS = ['sorry', 'never', 'love', 'please', 'nie', '?', 'Прости', 'danke', 'can’t', 'x', ' ', '\n', 'İ'];
const messageText = fc.oneof(
  { weight: 5, arbitrary: fc.array(fc.constantFrom(...WORDS), { minLength: 1, maxLength: 12 }).map((words) => words.join(' ')) },
  { weight: 1, arbitrary: fc.string({ minLength: 1, maxLength: 3000 }) },
);
const anyDialog = fc
  .tuple(fc.array(messageText, { minLength: 1, maxLength: 700 }), fc.constantFrom('p_anna_karenina', 'p_boris_godunov', '', undefined))
  .map(([texts, user]) => dialogOf(texts, user === undefined ? {} : { userParticipantId: user }));

const TITLES = ['Chase', 'chase!', 'Withdrawal', 'WITHDRAWAL — ', 'x'.repeat(200), ''];
const citation = fc.oneof(fc.integer({ min: -3, max: 800 }), fc.double(), fc.string({ maxLength: 4 }), fc.constant('12'), fc.jsonValue());
const evidence = fc.oneof({ weight: 5, arbitrary: fc.array(citation, { maxLength: 12 }) }, { weight: 1, arbitrary: fc.jsonValue({ maxDepth: 2 }) });
const text = fc.oneof(fc.constantFrom(...TITLES), fc.string({ maxLength: 400 }), fc.jsonValue({ maxDepth: 2 }));
const finding = fc.record(
  {
    title: text, hypothesis: text, confidence: text, evidence, steps: fc.array(text, { maxLength: 9 }), possibleTrigger: text,
    protectiveStrategies: fc.array(text, { maxLength: 9 }), category: text, text, whose: text, description: text,
  },
  { requiredKeys: [] },
);
const findings = fc.oneof({ weight: 6, arbitrary: fc.array(finding, { maxLength: 12 }) }, { weight: 1, arbitrary: fc.jsonValue({ maxDepth: 2 }) });
const answerObject = fc.record(
  {
    summary: text, patterns: findings, conflictCycles: findings, needsAndBoundaries: findings, repairMoments: findings,
    closenessMoments: findings, ruptureMoments: findings, communicationNotes: fc.array(text, { maxLength: 9 }),
    openQuestions: fc.array(text, { maxLength: 9 }), selfMapItems: findings,
  },
  { requiredKeys: [] },
);
const anyAnswer: fc.Arbitrary<ScriptedAnswer> = fc.oneof(
  { weight: 8, arbitrary: answerObject.map((answer) => JSON.stringify(answer)) },
  { weight: 1, arbitrary: answerObject.map((answer) => `Sure! ${JSON.stringify(answer)} Done.`) },
  { weight: 1, arbitrary: fc.string() },
  { weight: 1, arbitrary: fc.constant(new Error('down')) },
);

function expectSound(report: DialogReport, dialog: DialogImport): void {
  const limits: [readonly unknown[], number][] = [
    [report.patterns, REPORT_LIMITS.patterns],
    [report.conflictCycles, REPORT_LIMITS.conflictCycles],
    [report.needsAndBoundaries, REPORT_LIMITS.needsAndBoundaries],
    [report.repairMoments, REPORT_LIMITS.moments],
    [report.closenessMoments, REPORT_LIMITS.moments],
    [report.ruptureMoments, REPORT_LIMITS.moments],
    [report.userCommunicationNotes, REPORT_LIMITS.userCommunicationNotes],
    [report.openQuestions, REPORT_LIMITS.openQuestions],
    [report.possibleSelfMapItems, REPORT_LIMITS.possibleSelfMapItems],
  ];
  for (const [list, limit] of limits) expect(list.length).toBeLessThanOrEqual(limit);
  for (const finding of [...report.patterns, ...report.conflictCycles]) expect(finding.title.length).toBeLessThanOrEqual(120);
  for (const pattern of report.patterns) expect(pattern.hypothesis.length).toBeLessThanOrEqual(800);
  for (const cycle of report.conflictCycles) {
    expect(cycle.steps.length).toBeLessThanOrEqual(6);
    expect(cycle.possibleProtectiveStrategies.length).toBeLessThanOrEqual(4);
    for (const line of [...cycle.steps, ...cycle.possibleProtectiveStrategies, cycle.possibleTrigger ?? '']) {
      expect(line.length).toBeLessThanOrEqual(300);
    }
  }
  for (const need of report.needsAndBoundaries) expect(need.text.length).toBeLessThanOrEqual(400);
  for (const moment of [...report.repairMoments, ...report.closenessMoments, ...report.ruptureMoments]) {
    expect(moment.title.length).toBeLessThanOrEqual(120);
    expect(moment.description.length).toBeLessThanOrEqual(600);
  }
  for (const line of [...report.userCommunicationNotes, ...report.openQuestions]) expect(line.length).toBeLessThanOrEqual(300);
  for (const item of report.possibleSelfMapItems) {
    expect(item.text.length).toBeLessThanOrEqual(240);
    expect(item.sourceReportId).toBe(report.id);
  }

  const byId = new Map(dialog.parsedMessages.map((message, index) => [message.id, { message, index }]));
  const cited = [
    ...[...report.patterns, ...report.conflictCycles, ...report.needsAndBoundaries].map((finding) => finding.evidenceMessageIds),
    ...[...report.repairMoments, ...report.closenessMoments, ...report.ruptureMoments].map((moment) => moment.messageIds),
  ];
  for (const ids of cited) {
    expect(ids.length).toBeLessThanOrEqual(REPORT_LIMITS.evidence);
    expect(new Set(ids).size).toBe(ids.length);
    for (const id of ids) expect(byId.has(id)).toBe(true);
  }
  expect(Object.keys(report.evidenceQuotes).sort()).toEqual([...new Set(cited.flat())].sort());
  for (const [id, quote] of Object.entries(report.evidenceQuotes)) {
    const found = byId.get(id);
    const text = found?.message.text ?? '';
    expect(quote).toMatchObject({ messageId: id, index: (found?.index ?? 0) + 1, participantId: found?.message.participantId });
    expect(quote.text).toBe(text.length > QUOTE_MAX_LENGTH ? `${text.slice(0, QUOTE_MAX_LENGTH)}…` : text);
  }
}

describe('any dialog, any answers', () => {
  it('gives a model report within every limit, or fails only as the first part did', async () => {
    await fc.assert(
      fc.asyncProperty(anyDialog, fc.array(anyAnswer, { minLength: 1, maxLength: 12 }), async (dialog, answers) => {
        const provider = new ScriptedProvider(answers);
        try {
          const report = await analyzeDialogWithModel(dialog, ['conflict'], 'en', provider);
          expectSound(report, dialog);
          expect(report.source).toBe('llm');
        } catch (failure) {
          expect(provider.calls).toHaveLength(1);
          expect(['down', 'The model did not return valid JSON.']).toContain((failure as Error).message);
        }
      }),
      { numRuns: 60 },
    );
  }, 60_000);

  it('gives an offline report that cites only its messages', () => {
    fc.assert(
      fc.property(anyDialog, (dialog) => {
        expectSound(buildHeuristicReport(dialog, ['conflict'], 'de'), dialog);
      }),
      { numRuns: 150 },
    );
  });
});
