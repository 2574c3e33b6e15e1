import { describe, expect, it } from 'vitest';
import type { ChatMessage } from '../../model/provider';
import { analyzeDialogWithModel, INVALID_JSON_MESSAGE, NO_MESSAGES_MESSAGE } from './analyzeWithModel';
import { failedPartsNotice, recentPartsNotice } from './notices';
import { DIALOG_REPORT_SCHEMA } from './reportSchema';
import { dialogOf, partAnswer, promptNumbers, REAL_NAMES, ScriptedProvider, texts } from './testing/fixtures';

/** 12 parts of 120 short messages each. */
const twelveParts = dialogOf(texts(1440));
/** Ten parts of 120 short messages each. */
const tenParts = dialogOf(texts(1200));

const isMergeCall = (prompt: readonly ChatMessage[]) => prompt[1]?.content.startsWith('These are summaries') === true;

/** Answers every part with `partAnswer`, the merge call with a fixed summary. */
function answering(summaryOf: (part: number) => string = (part) => `Summary ${part}.`) {
  return (prompt: readonly ChatMessage[]) => {
    if (isMergeCall(prompt)) return '  One merged summary.  ';
    const first = promptNumbers(prompt)[0] ?? 0;
    return partAnswer(prompt, summaryOf(first));
  };
}

async function run(dialog = tenParts, script = [answering()], language: 'en' | 'ru' | 'de' = 'en') {
  const provider = new ScriptedProvider(script);
  const progress: [number, number][] = [];
  const report = await analyzeDialogWithModel(dialog, ['conflict'], language, provider, {
    onProgress: (done, total) => progress.push([done, total]),
  });
  return { report, provider, progress };
}

describe('analyzeDialogWithModel', () => {
  it('analyses the ten most recent of 12 parts, says so, and numbers the parts 1 to 10', async () => {
    const { report, provider, progress } = await run(twelveParts);
    const partCalls = provider.calls.filter((call) => !isMergeCall(call.messages));
    expect(partCalls).toHaveLength(10);
    expect(partCalls.map((call) => /This is part (\d+ of \d+)/.exec(call.messages[1]?.content ?? '')?.[1])).toEqual(
      Array.from({ length: 10 }, (_, index) => `${index + 1} of 10`),
    );
    expect(promptNumbers(partCalls[0]?.messages ?? [])[0]).toBe(241);
    expect(progress).toEqual(Array.from({ length: 11 }, (_, index) => [index, 10]));
    expect(report.summary).toBe(
      'This dialog has 1440 messages; the local model analysed the most recent ones (241–1440).\n\nOne merged summary.',
    );
    const merge = provider.calls.at(-1)?.messages[1]?.content ?? '';
    expect(merge).toMatch(/\n\nPart 1: Summary 241\.\n\n[\s\S]*\n\nPart 10: Summary 1321\.$/);
  });

  it('asks every part with the report schema and the merge without one', async () => {
    const { provider } = await run(dialogOf(texts(121)));
    expect(provider.calls.map((call) => call.options)).toEqual([
      { temperature: 0.2, maxTokens: 2000, contextTokens: 8192, jsonSchema: DIALOG_REPORT_SCHEMA },
      { temperature: 0.2, maxTokens: 2000, contextTokens: 8192, jsonSchema: DIALOG_REPORT_SCHEMA },
      { temperature: 0.2, maxTokens: 400, contextTokens: 8192 },
    ]);
    for (const name of REAL_NAMES) expect(JSON.stringify(provider.calls)).not.toContain(name);
  });

  it('builds a one-part report without part note, merge call or notices', async () => {
    const dialog = dialogOf(['I am sorry', 'Me too?']);
    const { report, provider, progress } = await run(dialog, [answering(() => 'Only summary.')]);
    expect(provider.calls).toHaveLength(1);
    expect(provider.calls[0]?.messages[1]?.content).not.toContain('This is part');
    expect(progress).toEqual([[0, 1], [1, 1]]);
    expect(report).toEqual({
      id: expect.stringMatching(/^report_[0-9a-f-]{36}$/) as unknown,
      dialogImportId: 'dialog_1',
      focus: ['conflict'],
      title: 'Dialog Mirror · Evenings',
      summary: 'Only summary.',
      patterns: [expect.objectContaining({ title: 'Pattern of 1', evidenceMessageIds: ['msg_1'] })],
      conflictCycles: [expect.objectContaining({ title: 'Cycle' })],
      needsAndBoundaries: [expect.objectContaining({ text: 'Rest' })],
      repairMoments: [expect.objectContaining({ title: 'Sorry', messageIds: ['msg_1'] })],
      closenessMoments: [],
      ruptureMoments: [],
      userCommunicationNotes: ['Short replies.'],
      openQuestions: ['What helps?'],
      possibleSelfMapItems: [{ category: 'value', text: 'Rest matters', confidence: 'low', sourceReportId: report.id }],
      createdAt: expect.stringMatching(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/) as unknown,
      source: 'llm',
      evidenceQuotes: {
        msg_1: { messageId: 'msg_1', index: 1, participantId: 'p_anna_karenina', timestamp: '01.02.24 10:00', text: 'I am sorry' },
      },
    });
    expect(Object.keys(report)).toEqual([
      'id', 'dialogImportId', 'focus', 'title', 'summary', 'patterns', 'conflictCycles', 'needsAndBoundaries',
      'repairMoments', 'closenessMoments', 'ruptureMoments', 'userCommunicationNotes', 'openQuestions',
      'possibleSelfMapItems', 'createdAt', 'source', 'evidenceQuotes',
    ]);
  });

  it.each([
    ['an error', new Error('Ollama request failed: 500 boom'), 'Ollama request failed: 500 boom'],
    ['an answer without JSON', 'I would rather not.', INVALID_JSON_MESSAGE],
    ['a JSON list of numbers', '[1, 2, 3]', INVALID_JSON_MESSAGE],
  ])('fails at once when the first part gets %s, even if the others would succeed', async (_, first, message) => {
    const provider = new ScriptedProvider([first, answering()]);
    await expect(analyzeDialogWithModel(tenParts, ['conflict'], 'en', provider)).rejects.toThrow(message);
    expect(provider.calls).toHaveLength(1);
  });

  it('hands on the first part\'s failure value unchanged', async () => {
    const failure = new Error('host text');
    const provider = new ScriptedProvider([failure]);
    await expect(analyzeDialogWithModel(tenParts, ['conflict'], 'en', provider)).rejects.toBe(failure);
  });

  it('refuses a dialog without messages before asking the model', async () => {
    const provider = new ScriptedProvider([answering()]);
    await expect(analyzeDialogWithModel(dialogOf([]), ['conflict'], 'en', provider)).rejects.toThrow(NO_MESSAGES_MESSAGE);
    expect(provider.calls).toHaveLength(0);
  });

  it.each([
    ['an error', new Error('timeout')],
    ['prose without JSON', 'Sorry, no.'],
  ])('leaves out a later part that gets %s and names it in the summary', async (_, failure) => {
    const parts = answering();
    const provider = new ScriptedProvider([parts, parts, failure, parts]);
    const report = await analyzeDialogWithModel(tenParts, ['conflict'], 'en', provider);
    expect(provider.calls).toHaveLength(11);
    expect(report.patterns.map((pattern) => pattern.title)).toEqual(
      ['Pattern of 1', 'Pattern of 121', 'Pattern of 361', 'Pattern of 481', 'Pattern of 601', 'Pattern of 721'],
    );
    expect(report.summary).toBe(
      'One merged summary.\n\n(1 of 10 parts of the dialog could not be analysed and are missing from this report.)',
    );
  });

  it('reads the object inside a JSON list the way it reads prose around an object', async () => {
    const wrapped = (prompt: readonly ChatMessage[]) => `Here it is: [${partAnswer(prompt)}] Hope it helps.`;
    const { report } = await run(dialogOf(['Hi', 'Hello']), [wrapped]);
    expect(report.patterns.map((pattern) => pattern.title)).toEqual(['Pattern of 1']);
  });

  it('joins the part summaries by blank lines when the merge call fails', async () => {
    const parts = answering();
    const provider = new ScriptedProvider([
      (prompt) => {
        if (isMergeCall(prompt)) throw new Error('merge failed');
        return parts(prompt);
      },
    ]);
    const report = await analyzeDialogWithModel(dialogOf(texts(250)), ['conflict'], 'en', provider);
    expect(report.summary).toBe('Summary 1.\n\nSummary 121.\n\nSummary 241.');
  });

  it('merges only the summaries that are not empty, and takes a lone one as it is', async () => {
    const { report, provider } = await run(dialogOf(texts(250)), [answering((first) => (first === 121 ? 'Middle.' : ''))]);
    expect(provider.calls.filter((call) => isMergeCall(call.messages))).toHaveLength(0);
    expect(report.summary).toBe('Middle.');
  });

  it.each(['en', 'ru', 'de'] as const)('writes both notices in %s with the English prompt', async (language) => {
    const parts = answering();
    let partCalls = 0;
    const provider = new ScriptedProvider([
      (prompt) => {
        if (!isMergeCall(prompt) && ++partCalls === 4) throw new Error('down');
        return parts(prompt);
      },
    ]);
    const report = await analyzeDialogWithModel(twelveParts, ['conflict'], language, provider);
    expect(report.summary).toBe(
      `${recentPartsNotice(language, 1440, 241)}\n\nOne merged summary.\n\n${failedPartsNotice(language, 1, 10)}`,
    );
    expect(provider.calls[0]?.messages[1]?.content.startsWith('Analyze this dialog.')).toBe(true);
  });

  it('stops between parts when its signal is aborted, without a merge call', async () => {
    const controller = new AbortController();
    const parts = answering();
    const provider = new ScriptedProvider([
      (prompt) => {
        if (promptNumbers(prompt)[0] === 241) controller.abort(new Error('stopped'));
        return parts(prompt);
      },
    ]);
    await expect(
      analyzeDialogWithModel(tenParts, ['conflict'], 'en', provider, { signal: controller.signal }),
    ).rejects.toThrow('stopped');
    expect(provider.calls).toHaveLength(3);
    expect(provider.calls[0]?.options?.signal).toBe(controller.signal);
  });
});

describe('the notices', () => {
  it.each([
    ['en', 'This dialog has 12345 messages; the local model analysed the most recent ones (3001–12345).', '(2 of 10 parts of the dialog could not be analysed and are missing from this report.)'],
    ['ru', 'В диалоге 12345 сообщений; локальная модель разобрала последние из них (3001–12345).', '(2 из 10 частей диалога не удалось разобрать, в отчёте их нет.)'],
    ['de', 'Dieser Dialog hat 12345 Nachrichten; das lokale Modell hat die neuesten analysiert (3001–12345).', '(2 von 10 Teilen des Dialogs konnten nicht analysiert werden und fehlen in diesem Bericht.)'],
  ] as const)('reads in %s with plain numbers and an en dash', (language, recent, failed) => {
    expect(recentPartsNotice(language, 12345, 3001)).toBe(recent);
    expect(failedPartsNotice(language, 2, 10)).toBe(failed);
  });
});
