import { describe, expect, it } from 'vitest';
import { builtInSessions } from '../document/sessions';
import { defaultSettings } from '../document/defaults';
import type { Settings } from '../document/types';
import { en } from '../i18n/en';
import { de } from '../i18n/de';
import { textsFor } from '../i18n/languages';
import { neededTokens } from '../model/contextGuard';
import { MockProvider } from '../model/mockProvider';
import { OllamaProvider } from '../model/ollamaProvider';
import { chatTransport } from '../model/testing/chatTransport';
import { HostCommandError } from '../platform/host';
import { REFLECTION_SCHEMA } from '../model/schemas';
import { ScriptedProvider } from '../model/testing/scriptedProvider';
import { localizeSession } from './localizedSession';
import { fallbackSuggestion, parseReflectionAnswer, reflectOnNote } from './reflection';
import { buildSessionPrompt } from './sessionPrompt';

const stored = builtInSessions.find((session) => session.id === 'fears');
if (stored === undefined) throw new Error('the route has a fears session');
const fears = localizeSession(stored, en);
const own = { category: 'fear', text: 'I fear the call', confidence: 'low', sourceSessionId: 'fears' } as const;

describe('fallbackSuggestion', () => {
  it.each([
    ['empty writing', '  \n ', []],
    ['short writing, trimmed', '  I fear the call \n', [own]],
    ['exactly 160 units', 'a'.repeat(160), [{ ...own, text: 'a'.repeat(160) }]],
    ['200 units cut at 160', 'b'.repeat(200), [{ ...own, text: `${'b'.repeat(160)}…` }]],
  ])('%s', (_name, writing, expected) => {
    expect(fallbackSuggestion('fears', writing)).toEqual(expected);
  });
});

describe('parseReflectionAnswer', () => {
  const item = (text: string) => ({ category: 'pattern', text, confidence: 'high' });
  const five = JSON.stringify({ reflection: 'R', selfMapItems: ['1', '2', '3', '4', '5'].map(item) });

  it.each([
    ['plain prose stays whole, trimmed', '  A gentle mirror.\n\nQuestions?  ', { reflection: 'A gentle mirror.\n\nQuestions?', suggestions: [own] }],
    ['empty answer', '', { reflection: '', suggestions: [own] }],
    ['object with empty reflection keeps the raw answer', '{"reflection":"  ","selfMapItems":[]}', { reflection: '{"reflection":"  ","selfMapItems":[]}', suggestions: [own] }],
    [
      'fenced JSON with a preface',
      'Here you go:\n```json\n{"reflection":" Mirror ","selfMapItems":[{"category":"nonsense","text":"Maybe x","confidence":"sure"}]}\n```',
      { reflection: 'Mirror', suggestions: [{ category: 'fear', text: 'Maybe x', confidence: 'low', sourceSessionId: 'fears' }] },
    ],
    ['reflection with no items gets the fallback', '{"reflection":"R","selfMapItems":[]}', { reflection: 'R', suggestions: [own] }],
    ['items of the wrong type get the fallback', '{"reflection":"R","selfMapItems":"none"}', { reflection: 'R', suggestions: [own] }],
    [
      'five items keep the first four',
      five,
      { reflection: 'R', suggestions: ['1', '2', '3', '4'].map((text) => ({ ...item(text), sourceSessionId: 'fears' })) },
    ],
    ['reflection cut to 6000', JSON.stringify({ reflection: 'r'.repeat(7000) }), { reflection: 'r'.repeat(6000), suggestions: [own] }],
  ])('%s', (_name, answer, expected) => {
    expect(parseReflectionAnswer(answer, 'fears', 'I fear the call')).toEqual(expected);
  });

  it('keeps markup as plain text', () => {
    const hostile = '<img src=x onerror=alert(1)>';
    const answer = JSON.stringify({ reflection: hostile, selfMapItems: [{ category: hostile, text: hostile, confidence: hostile }] });
    expect(parseReflectionAnswer(answer, 'fears', 'x')).toEqual({
      reflection: hostile,
      suggestions: [{ category: 'fear', text: hostile, confidence: 'low', sourceSessionId: 'fears' }],
    });
  });
});

describe('reflectOnNote', () => {
  const ollama: Settings = { ...defaultSettings('en'), provider: 'ollama' };
  const request = { session: fears, writing: ' I fear the call ' };
  const placeholder = () => new MockProvider('en').generate(buildSessionPrompt(fears, request.writing, 'en'));

  it('asks the local model with the reflection schema and reads its answer', async () => {
    const provider = new ScriptedProvider('ollama', () => '{"reflection":"Mirror","selfMapItems":[{"category":"fear","text":"T","confidence":"medium"}]}');
    const result = await reflectOnNote(request, ollama, provider);
    expect(result).toEqual({ reflection: 'Mirror', suggestions: [{ category: 'fear', text: 'T', confidence: 'medium', sourceSessionId: 'fears' }] });
    expect(provider.calls).toEqual([
      {
        messages: buildSessionPrompt(fears, request.writing, 'en'),
        options: { temperature: 0.35, maxTokens: 1000, contextTokens: 8192, jsonSchema: REFLECTION_SCHEMA },
      },
    ]);
  });

  it('asks the placeholder without a schema', async () => {
    const provider = new ScriptedProvider('mock', () => 'plain');
    await reflectOnNote(request, defaultSettings('en'), provider);
    expect(provider.calls[0]?.options).toEqual({ temperature: 0.35, maxTokens: 1000, contextTokens: 8192 });
  });

  it.each([
    ['an error object gives its message as the reason', new Error('Ollama is not running.'), 'Ollama is not running.'],
    ['plain text gives no reason', 'connection refused', ''],
    ['a failure of the desktop host gives no reason', new HostCommandError('Ollama is not running on this computer.'), ''],
  ])('falls back to the placeholder when the local model fails: %s', async (_name, failure, reason) => {
    const provider = new ScriptedProvider('ollama', () => {
      // eslint-disable-next-line @typescript-eslint/only-throw-error -- the desktop host rejects with plain text
      throw failure;
    });
    const result = await reflectOnNote(request, ollama, provider);
    expect(result).toEqual({
      reflection: `${await placeholder()}\n\n(Ollama could not be reached, so this is the offline placeholder reflection. ${reason})`,
      suggestions: [own],
    });
  });

  it('words the offline notice in the language of the settings', async () => {
    const provider = new ScriptedProvider('ollama', () => {
      throw new Error('x');
    });
    const result = await reflectOnNote(request, { ...ollama, language: 'de' }, provider);
    expect(result.reflection.endsWith(`\n\n${de.engine.offlineReflection({ error: 'x' })}`)).toBe(true);
  });

  it.each(['en', 'ru', 'de'] as const)('reflects on the beginning of a note longer than the model can read, and says so (%s)', async (language) => {
    const sent: string[] = [];
    const transport = {
      ...chatTransport((_endpoint, _model, messages, options) => {
        sent.push(messages[1]?.content ?? '');
        expect(neededTokens(messages, options)).toBeLessThanOrEqual(options.contextTokens ?? 0);
        return Promise.resolve('{"reflection":"Mirror","selfMapItems":[]}');
      }),
      show: () => Promise.resolve({ model_info: { 'general.architecture': 'llama', 'llama.context_length': 131072 } }),
    };
    const writing = 'I keep writing about the same evening. '.repeat(27_000).slice(0, 1 << 20);
    const result = await reflectOnNote({ session: fears, writing }, { ...ollama, language }, new OllamaProvider(transport, 'e', 'm'));
    const kept = /User writing:\n([\s\S]*)\n\nReturn:/.exec(sent[0] ?? '')?.[1] ?? '';
    expect(writing.startsWith(kept)).toBe(true);
    expect(kept.length).toBeGreaterThan(50_000);
    expect(result.reflection).toBe(`Mirror\n\n${textsFor(language).engine.reflectedBeginning({ count: kept.length })}`);
    expect(en.engine.reflectedBeginning({ count: 12_000 })).toBe('Only the first 12,000 characters of this note were reflected on.');
  });

  it('hands a failure of the placeholder, and an aborted request, to the caller', async () => {
    const failing = new ScriptedProvider('mock', () => {
      throw new Error('broken');
    });
    await expect(reflectOnNote(request, defaultSettings('en'), failing)).rejects.toThrow('broken');
    const controller = new AbortController();
    controller.abort(new Error('stopped'));
    const aborted = new ScriptedProvider('ollama', () => {
      throw new Error('stopped');
    });
    await expect(reflectOnNote(request, ollama, aborted, { signal: controller.signal })).rejects.toThrow('stopped');
    expect(aborted.calls[0]?.options?.signal).toBe(controller.signal);
  });
});
