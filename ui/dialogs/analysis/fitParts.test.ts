import { describe, expect, it } from 'vitest';
import { neededTokens } from '../../model/contextGuard';
import { OllamaProvider } from '../../model/ollamaProvider';
import { chatTransport } from '../../model/testing/chatTransport';
import type { ChatMessage, GenerateOptions } from '../../model/provider';
import { analyzeDialogWithModel } from './analyzeWithModel';
import { recentPartsThatFit } from './fitParts';
import type { DialogPart } from './parts';
import { dialogOf, partAnswer, promptNumbers } from './testing/fixtures';

describe('recentPartsThatFit', () => {
  const fitsUpTo = (size: number) => (part: DialogPart) => Promise.resolve(part.end - part.start <= size);

  it.each<[string, DialogPart[], number, number, DialogPart[]]>([
    ['keeps parts that fit as they are', [{ start: 0, end: 4 }, { start: 4, end: 8 }], 10, 8, [{ start: 0, end: 4 }, { start: 4, end: 8 }]],
    ['halves a part until each half fits', [{ start: 0, end: 8 }], 10, 2, [
      { start: 0, end: 2 }, { start: 2, end: 4 }, { start: 4, end: 6 }, { start: 6, end: 8 },
    ]],
    ['keeps only the most recent ones after splitting', [{ start: 0, end: 8 }], 3, 2, [
      { start: 2, end: 4 }, { start: 4, end: 6 }, { start: 6, end: 8 },
    ]],
    ['sends a single message as it is', [{ start: 0, end: 1 }], 10, 0, [{ start: 0, end: 1 }]],
  ])('%s', async (_name, parts, limit, size, expected) => {
    expect(await recentPartsThatFit(parts, limit, fitsUpTo(size))).toEqual(expected);
  });
});

describe('a dialog whose parts do not fit the model', () => {
  it('is split smaller, so the server never cuts a prompt off', async () => {
    // 120 messages of 58 Han characters: one part by cost, some 8,000 tokens of prompt.
    const dialog = dialogOf(Array.from({ length: 120 }, (_, index) => `${String(index + 1)}号 ${'漢'.repeat(55)}`));
    const sent: { messages: readonly ChatMessage[]; options: GenerateOptions }[] = [];
    const transport = {
      ...chatTransport((_endpoint, _model, messages, options) => {
        sent.push({ messages, options });
        return Promise.resolve(messages[1]?.content.startsWith('These are summaries') === true ? 'Merged.' : partAnswer(messages, 'Part.'));
      }),
      show: () => Promise.resolve({ model_info: { 'general.architecture': 'qwen2', 'qwen2.context_length': 8192 } }),
    };
    const progress: number[] = [];
    const report = await analyzeDialogWithModel(dialog, ['conflict'], 'en', new OllamaProvider(transport, 'e', 'm'), {
      onProgress: (_done, total) => progress.push(total),
    });
    const parts = sent.filter((request) => request.options.jsonSchema !== undefined);
    expect(parts.length).toBeGreaterThan(1);
    for (const request of parts) {
      expect(neededTokens(request.messages, request.options)).toBeLessThanOrEqual(request.options.contextTokens ?? 0);
      expect(request.options.contextTokens).toBeLessThanOrEqual(8192);
    }
    // Every message is analysed, once, in order.
    expect(parts.flatMap((request) => promptNumbers(request.messages))).toEqual(Array.from({ length: 120 }, (_, i) => i + 1));
    expect(new Set(progress)).toEqual(new Set([parts.length]));
    expect(report.summary).not.toContain('most recent');
  });
});
