// The offline placeholder provider: no model, always a gentle fixed reflection
// around an excerpt of the user's own writing.

import { textsFor, type Language, type TextTable } from '../i18n/languages';
import { abortError } from '../common/abort';
import type { ChatMessage, GenerateOptions, ModelProvider } from './provider';

type MockTexts = TextTable['mock'];

const EXCERPT_LIMIT = 340;

/** The writing inside a session prompt, between its fixed markers. */
const FRAMED_WRITING = /User writing:\n([\s\S]*?)\n\nReturn:/;

function lastUserContent(messages: readonly ChatMessage[]): string {
  return messages.findLast((message) => message.role === 'user')?.content ?? '';
}

/** Picks the user's own writing out of a session prompt, else takes the whole text. */
export function mirroredExcerpt(userContent: string): string {
  const writing = (FRAMED_WRITING.exec(userContent)?.[1] ?? userContent).trim();
  return writing.length > EXCERPT_LIMIT ? `${writing.slice(0, EXCERPT_LIMIT)}…` : writing;
}

export function placeholderReflection(texts: MockTexts, excerpt: string): string {
  return [
    texts.intro,
    '',
    excerpt === '' ? texts.empty : texts.mirror({ excerpt }),
    '',
    texts.hypothesesTitle,
    ...texts.hypotheses.map((hypothesis, index) => `${index + 1}. ${hypothesis}`),
    '',
    texts.questionsTitle,
    ...texts.questions.map((question) => `- ${question}`),
  ].join('\n');
}

export class MockProvider implements ModelProvider {
  readonly id = 'mock';
  readonly name = 'Mock reflection provider';

  constructor(readonly language: Language = 'en') {}

  isAvailable(): Promise<boolean> {
    return Promise.resolve(true);
  }

  generate(messages: readonly ChatMessage[], options: GenerateOptions = {}): Promise<string> {
    if (options.signal?.aborted) return Promise.reject(abortError());
    const excerpt = mirroredExcerpt(lastUserContent(messages));
    return Promise.resolve(placeholderReflection(textsFor(this.language).mock, excerpt));
  }
}
