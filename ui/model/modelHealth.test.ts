import { describe, expect, it } from 'vitest';
import { formatBytes } from '../i18n/numbers';
import { textsFor } from '../i18n/languages';
import {
  ASKING,
  healthLines,
  NOTHING_ASKED,
  readContextLength,
  readModelDetails,
  readResidence,
  readVersion,
  type Asked,
  type HealthAnswers,
} from './modelHealth';

const answered = <T,>(value: T): Asked<T> => ({ state: 'answered', value });
const failed = (message: string): Asked<never> => ({ state: 'failed', message });

const SHOW = {
  details: { quantization_level: 'Q4_K_M', parameter_size: '3.2B' },
  model_info: { 'general.architecture': 'llama', 'llama.context_length': 131072 },
};
const PS = { models: [{ name: 'llama3.2:3b', size: 3_394_470_912, size_vram: 1_697_235_456 }] };

describe('reading what the server says about itself', () => {
  it.each([
    ['a version', { version: '0.12.6' }, '0.12.6'],
    ['a version of the wrong type', { version: 12 }, undefined],
    ['a version with markup', { version: '<b>1</b>' }, undefined],
    ['a huge version', { version: 'x'.repeat(5000) }, undefined],
    ['no object', [1, 2], undefined],
  ])('reads %s', (_name, answer, version) => {
    expect(readVersion(answer)).toBe(version);
  });

  it.each([
    ['the architecture’s context length', SHOW, 131072],
    ['the only context length when no architecture is named', { model_info: { 'qwen2.context_length': 32768 } }, 32768],
    ['none among several unnamed', { model_info: { 'a.context_length': 1, 'b.context_length': 2 } }, undefined],
    ['a fractional or negative length', { model_info: { 'general.architecture': 'x', 'x.context_length': -5 } }, undefined],
    ['model_info of the wrong shape', { model_info: [1, 2] }, undefined],
    ['nothing', null, undefined],
  ])('finds %s', (_name, answer, length) => {
    expect(readContextLength(answer)).toBe(length);
  });

  it('reads the quantization only when it is a short word', () => {
    expect(readModelDetails(SHOW)).toEqual({ quantization: 'Q4_K_M', contextLength: 131072 });
    expect(readModelDetails({ details: 'Q4' })).toEqual({});
    expect(readModelDetails({ details: { quantization_level: 'Q4 <script>' } })).toEqual({});
  });

  it.each([
    ['a loaded model with its memory', PS, 'llama3.2:3b', { loaded: true, memory: 3_394_470_912 }],
    ['an untagged model as its latest', { models: [{ model: 'nemo:latest', size: 'big' }] }, 'nemo', { loaded: true }],
    ['a model not among the loaded', PS, 'qwen2.5:7b', { loaded: false }],
    ['a list of the wrong shape', { models: { name: 'llama3.2:3b' } }, 'llama3.2:3b', undefined],
  ])('reads %s from /api/ps', (_name, answer, model, residence) => {
    expect(readResidence(answer, model)).toEqual(residence);
  });
});

describe('the health lines', () => {
  const texts = textsFor('en').health;
  const context = { model: 'llama3.2:3b', texts, formatSize: (bytes: number) => formatBytes('en-GB', bytes) };
  const lines = (answers: Partial<HealthAnswers>) =>
    healthLines({ ...NOTHING_ASKED, ...answers }, context).map((line) => `${line.tone}: ${line.text}`);
  const down = 'Ollama is not running on this computer. Start the Ollama app and try again.';
  const tags = answered([{ name: 'llama3.2:3b', size: 2_019_393_189 }]);

  it.each<[string, Partial<HealthAnswers>, string[]]>([
    ['while the server has said nothing yet', {}, ['asking: Asking Ollama…']],
    [
      'for a server that is down: its not-reachable words and how to start it',
      { version: failed(down), tags: failed(down), show: failed(down), running: failed(down) },
      [`plain: ${down}`],
    ],
    [
      'for a server up without the model',
      { version: answered({ version: '0.12.6' }), tags: answered([]), show: failed('Ollama error 404 Not Found: model not found'), running: answered({ models: [] }) },
      ['ok: Ollama 0.12.6 is running.', 'plain: llama3.2:3b is not installed yet.'],
    ],
    [
      'for a model installed but not loaded',
      { version: answered({ version: '0.12.6' }), tags, show: answered(SHOW), running: answered({ models: [] }) },
      [
        'ok: Ollama 0.12.6 is running.',
        'ok: llama3.2:3b is installed: 2.0 GB, quantization Q4_K_M.',
        'plain: llama3.2:3b is not loaded in memory now; the next request loads it, which takes a moment.',
        'plain: Its context length is 131,072 tokens.',
      ],
    ],
    [
      'for a model loaded in memory',
      { version: answered({ version: '0.12.6' }), tags, show: answered(SHOW), running: answered(PS) },
      [
        'ok: Ollama 0.12.6 is running.',
        'ok: llama3.2:3b is installed: 2.0 GB, quantization Q4_K_M.',
        'ok: llama3.2:3b is loaded in memory now and holds 3.4 GB.',
        'plain: Its context length is 131,072 tokens.',
      ],
    ],
    [
      'for odd, huge or late answers: unknown, never an error',
      {
        version: answered({ version: 12 }),
        tags,
        show: failed('Ollama request failed: the answer is larger than 2 MiB.'),
        running: failed('Ollama did not answer in time.'),
      },
      [
        'plain: Ollama is running; its version is unknown.',
        'ok: llama3.2:3b is installed: 2.0 GB, quantization unknown.',
        'plain: Whether llama3.2:3b is loaded in memory now is unknown.',
        'plain: Its context length is unknown.',
      ],
    ],
    [
      'the model while the version is still awaited',
      { tags, show: answered(SHOW), running: answered({ models: [] }) },
      ['asking: Asking Ollama…', 'ok: llama3.2:3b is installed: 2.0 GB, quantization Q4_K_M.', 'plain: llama3.2:3b is not loaded in memory now; the next request loads it, which takes a moment.', 'plain: Its context length is 131,072 tokens.'],
    ],
    [
      'each line as its answer comes',
      { version: answered({ version: '0.12.6' }), tags, show: ASKING, running: answered(PS) },
      ['ok: Ollama 0.12.6 is running.', 'asking: Asking Ollama…', 'ok: llama3.2:3b is loaded in memory now and holds 3.4 GB.', 'asking: Asking Ollama…'],
    ],
  ])('%s', (_name, answers, expected) => {
    expect(lines(answers)).toEqual(expected);
  });
});
