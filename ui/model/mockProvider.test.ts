import { describe, expect, it } from 'vitest';
import { MockProvider } from './mockProvider';
import { textsFor, type Language } from '../i18n/languages';
import type { ModelProvider } from './provider';

const LANGUAGES: readonly Language[] = ['en', 'ru', 'de'];

function sessionPrompt(writing: string): string {
  return ['Session: 1. Desires', 'Focus: Name what wants to move.', 'User writing:', writing, '', 'Return: JSON …'].join('\n');
}

function expectedAnswer(language: Language, mirrorLine: string): string {
  const texts = textsFor(language).mock;
  const [h1, h2, h3] = texts.hypotheses;
  const [q1, q2, q3] = texts.questions;
  return [
    texts.intro,
    '',
    mirrorLine,
    '',
    texts.hypothesesTitle,
    `1. ${h1 ?? ''}`,
    `2. ${h2 ?? ''}`,
    `3. ${h3 ?? ''}`,
    '',
    texts.questionsTitle,
    `- ${q1 ?? ''}`,
    `- ${q2 ?? ''}`,
    `- ${q3 ?? ''}`,
  ].join('\n');
}

describe('MockProvider placeholder answer', () => {
  it('is written line by line from the English texts', async () => {
    const answer = await new MockProvider().generate([{ role: 'user', content: 'hello' }]);
    expect(answer).toBe(
      [
        'I’m hearing a few threads, held as hypotheses rather than truth.',
        '',
        'Mirror: hello',
        '',
        'Possible hypotheses:',
        '1. There may be a desire that is already present but not yet fully permitted.',
        '2. A protective part may be trying to slow the decision down, perhaps for good reasons.',
        '3. The useful question may not be ‘what is correct?’ but ‘what remains alive when I imagine living with this choice?’',
        '',
        'Questions:',
        '- Which sentence feels alive, even if uncomfortable?',
        '- Which part of you wants more time?',
        '- What would be a small reversible experiment?',
      ].join('\n'),
    );
  });

  it.each(LANGUAGES)('mirrors only the writing of a session prompt, cut to 340 (%s)', async (language) => {
    const writing = `  ${'w'.repeat(200)}\n${'v'.repeat(200)}  `;
    const provider: ModelProvider = new MockProvider(language);
    const answer = await provider.generate(
      [
        { role: 'system', content: 'system text' },
        { role: 'user', content: sessionPrompt(writing) },
      ],
      { temperature: 0.35, maxTokens: 1000 },
    );
    const excerpt = `${'w'.repeat(200)}\n${'v'.repeat(139)}…`;
    expect(answer).toBe(expectedAnswer(language, textsFor(language).mock.mirror({ excerpt })));
  });

  it.each(LANGUAGES)('mirrors a bare message whole (%s)', async (language) => {
    const message = 'I keep coming back to the sea.\n\nMaybe it means something.';
    const answer = await new MockProvider(language).generate([{ role: 'user', content: ` ${message} ` }]);
    expect(answer).toBe(expectedAnswer(language, textsFor(language).mock.mirror({ excerpt: message })));
  });

  it.each(LANGUAGES)('stays light for an empty writing (%s)', async (language) => {
    const texts = textsFor(language).mock;
    const provider = new MockProvider(language);
    expect(await provider.generate([{ role: 'user', content: sessionPrompt('   ') }])).toBe(expectedAnswer(language, texts.empty));
    expect(await provider.generate([{ role: 'system', content: 'only a system message' }])).toBe(
      expectedAnswer(language, texts.empty),
    );
  });

  it('answers the last user message and is always available', async () => {
    const provider = new MockProvider('de');
    const answer = await provider.generate([
      { role: 'user', content: 'first' },
      { role: 'user', content: 'second' },
      { role: 'system', content: 'not me' },
    ]);
    expect(answer).toContain('Spiegel: second');
    expect(await provider.isAvailable()).toBe(true);
  });
});
