import { describe, expect, it } from 'vitest';
import { BASE_SYSTEM_PROMPT, languageInstruction, sessionCategory } from './prompts';
import { evidenceSchema, objectSchema, REFLECTION_SCHEMA, stringListSchema, stringSchema } from './schemas';

describe('prompt conventions', () => {
  it.each([
    ['en', 'English'],
    ['ru', 'Russian'],
    ['de', 'German'],
  ] as const)('names %s as %s in the language sentence', (language, name) => {
    expect(languageInstruction(language)).toBe(
      `Write every text value in ${name}, even if the user's text is in another language.`,
    );
  });

  it('keeps the base system prompt word for word', () => {
    expect(BASE_SYSTEM_PROMPT).toBe(
      'You are Nivra, a local private self-reflection companion. You are not a therapist, doctor, coach, or authority. Use gentle, cautious language and frame interpretations as hypotheses. Do not diagnose. Do not decide for the user.',
    );
  });

  it('maps every session to its category', () => {
    const sessions = ['desires', 'fears', 'repeating_patterns', 'inner_parts', 'body_energy', 'future_simulation', 'small_next_step'] as const;
    expect(sessions.map(sessionCategory)).toEqual(['desire', 'fear', 'pattern', 'part', 'body_signal', 'future_self', 'next_step']);
    expect(['unknown', 'toString', ''].map(sessionCategory)).toEqual(['open_question', 'open_question', 'open_question']);
  });
});

describe('schema builders', () => {
  it('write the reflection schema with keys in the stated order', () => {
    expect(JSON.stringify(REFLECTION_SCHEMA)).toBe(
      JSON.stringify({
        type: 'object',
        properties: {
          reflection: { type: 'string' },
          selfMapItems: {
            type: 'array',
            items: {
              type: 'object',
              properties: {
                category: {
                  type: 'string',
                  enum: ['desire', 'fear', 'pattern', 'part', 'value', 'body_signal', 'future_self', 'decision_tension', 'open_question', 'next_step'],
                },
                text: { type: 'string' },
                confidence: { type: 'string', enum: ['low', 'medium', 'high'] },
              },
              required: ['category', 'text', 'confidence'],
            },
            maxItems: 4,
          },
        },
        required: ['reflection', 'selfMapItems'],
      }),
    );
  });

  it('build lists, evidence and objects with a chosen required set', () => {
    expect(JSON.stringify(stringListSchema(3))).toBe('{"type":"array","items":{"type":"string"},"maxItems":3}');
    expect(JSON.stringify(evidenceSchema())).toBe('{"type":"array","items":{"type":"integer"},"maxItems":6}');
    expect(objectSchema({ a: stringSchema(), b: stringSchema() }, ['b'])).toEqual({
      type: 'object',
      properties: { a: { type: 'string' }, b: { type: 'string' } },
      required: ['b'],
    });
  });
});
