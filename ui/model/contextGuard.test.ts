import { describe, expect, it } from 'vitest';
import { chatTransport } from './testing/chatTransport';
import {
  CONTEXT_CEILING,
  estimateTokens,
  fitTextToContext,
  fittingPrefixLength,
  neededTokens,
  planContext,
  PromptTooLongError,
} from './contextGuard';
import { MockProvider } from './mockProvider';
import { OllamaProvider } from './ollamaProvider';
import type { ChatMessage, GenerateOptions } from './provider';
import type { ModelTransport } from './transport';

describe('estimating tokens', () => {
  it.each([
    ['English letters and spaces, 3 characters a token', 'a'.repeat(300), 100],
    ['digits, one token each', '1234567890', 10],
    ['Cyrillic, 1.5 characters a token', 'ж'.repeat(300), 200],
    ['Han characters, one token each', '漢'.repeat(300), 300],
    ['emoji, two tokens each', '🙂'.repeat(10), 20],
    ['a mix, rounded up', 'ab ж', 2],
    ['nothing', '', 0],
  ])('counts %s', (_name, text, tokens) => {
    expect(estimateTokens(text)).toBe(tokens);
  });

  it('finds the longest beginning within a budget and never cuts a surrogate pair in half', () => {
    expect(fittingPrefixLength('a'.repeat(30), 5)).toBe(15);
    expect(fittingPrefixLength('short', 100)).toBe(5);
    // 🙂 takes two code units and two tokens: a budget of 3 holds one of them.
    expect(fittingPrefixLength('🙂🙂🙂', 3)).toBe(2);
    expect(fittingPrefixLength('abc', -4)).toBe(0);
  });
});

describe('planning the context', () => {
  const asked: GenerateOptions = { maxTokens: 1000, contextTokens: 8192 };
  it.each([
    ['keeps the request’s own context when the prompt fits it', 5000, asked, 32_768, { contextTokens: 8192, fits: true }],
    ['grows it in steps of 1024 when the prompt needs more', 9000, asked, 32_768, { contextTokens: 9216, fits: true }],
    ['grows it up to the window and no further', 40_000, asked, 32_768, { contextTokens: 32_768, fits: false }],
    ['keeps a model whose context is shorter within it', 3000, asked, 4096, { contextTokens: 4096, fits: true }],
    ['leaves an unset context unset when the prompt fits the default', 100, {}, 32_768, { contextTokens: undefined, fits: true }],
  ])('%s', (_name, needed, options, window, plan) => {
    expect(planContext(needed, options, window)).toEqual(plan);
  });
});

const words = (count: number) => 'word '.repeat(count);
const prompt = (text: string): ChatMessage[] => [
  { role: 'system', content: 'Be gentle.' },
  { role: 'user', content: `User writing:\n${text}\n\nReturn: JSON` },
];

/** A transport that records what reaches the server and states a context length. */
function recordingTransport(contextLength: number | 'unknown') {
  const sent: { messages: readonly ChatMessage[]; options: GenerateOptions }[] = [];
  const shown: string[] = [];
  const transport: ModelTransport = {
    ...chatTransport((_endpoint, _model, messages, options) => {
      sent.push({ messages, options });
      return Promise.resolve('fine');
    }),
    show: (_endpoint, model) => {
      shown.push(model);
      return contextLength === 'unknown'
        ? Promise.resolve({ details: {} })
        : Promise.resolve({ model_info: { 'general.architecture': 'llama', 'llama.context_length': contextLength } });
    },
  };
  return { transport, sent, shown };
}

describe('the Ollama provider keeps every prompt inside the model’s context', () => {
  const options: GenerateOptions = { maxTokens: 1000, contextTokens: 8192 };

  it('asks nothing more for a prompt that fits the request’s own context', async () => {
    const { transport, sent, shown } = recordingTransport(131_072);
    await new OllamaProvider(transport, 'e', 'm').generate(prompt('a short note'), options);
    expect(shown).toEqual([]);
    expect(sent[0]?.options.contextTokens).toBe(8192);
  });

  it('raises num_ctx to fit a long prompt, within the model’s length and the ceiling', async () => {
    const { transport, sent, shown } = recordingTransport(131_072);
    const provider = new OllamaProvider(transport, 'e', 'm');
    const long = prompt(words(6000)); // about 10,000 tokens
    await provider.generate(long, options);
    await provider.generate(long, options);
    expect(shown).toEqual(['m']); // once per provider
    const asked = sent[0]?.options.contextTokens ?? 0;
    expect(asked).toBeGreaterThanOrEqual(neededTokens(long, options));
    expect(asked).toBeLessThanOrEqual(CONTEXT_CEILING);
    expect(asked % 1024).toBe(0);
  });

  it.each([
    ['the model’s own length', 16_384, 16_384],
    ['the request’s own context when the server does not say', 'unknown' as const, 8192],
  ])('sends nothing that does not fit %s', async (_name, length, window) => {
    const { transport, sent } = recordingTransport(length);
    const failure = new OllamaProvider(transport, 'e', 'm').generate(prompt(words(60_000)), options);
    await expect(failure).rejects.toEqual(new PromptTooLongError(window));
    expect(sent).toEqual([]);
  });

  it('fits a 1 MB text by keeping its beginning, and keeps a short one whole', async () => {
    const { transport } = recordingTransport(131_072);
    const provider = new OllamaProvider(transport, 'e', 'm');
    const huge = 'Lorem ipsum dolor sit amet, consectetur adipiscing elit. '.repeat(18_000).slice(0, 1 << 20);
    const fitted = await fitTextToContext(provider, huge, prompt, options);
    expect(fitted.kept).toBeGreaterThan(80_000);
    expect(fitted.kept).toBeLessThan(huge.length);
    expect(neededTokens(fitted.messages, options)).toBeLessThanOrEqual(CONTEXT_CEILING);
    expect(fitted.messages[1]?.content).toContain(huge.slice(0, fitted.kept));

    expect((await fitTextToContext(provider, 'short', prompt, options)).kept).toBe(5);
    // The placeholder has no context to fit.
    expect((await fitTextToContext(new MockProvider('en'), huge, prompt, options)).kept).toBe(huge.length);
  });
});
