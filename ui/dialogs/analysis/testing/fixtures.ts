// Dialogs and a scripted model for the analysis tests.

import type { DialogImport, ParsedMessage } from '../../../document/types';
import type { ChatMessage, GenerateOptions, ModelProvider } from '../../../model/provider';
import type { ModelTransport } from '../../../model/transport';
import { chatTransport } from '../../../model/testing/chatTransport';

/** Display names that must never reach the model. */
export const REAL_NAMES = ['Anna Karenina', 'Boris Godunov'] as const;

export const PARTICIPANTS = [
  { id: 'p_anna_karenina', displayName: REAL_NAMES[0], anonymizedName: 'Person A' },
  { id: 'p_boris_godunov', displayName: REAL_NAMES[1], anonymizedName: 'Person B' },
] as const;

/** Messages alternating between the two participants, numbered from 1 in their ids. */
export function messages(texts: readonly string[], timestamps = true): ParsedMessage[] {
  return texts.map((text, index) => ({
    id: `msg_${index + 1}`,
    participantId: PARTICIPANTS[index % 2]?.id ?? '',
    text,
    ...(timestamps ? { timestamp: `01.02.24 10:${String(index % 60).padStart(2, '0')}` } : {}),
    sourceLine: index + 1,
  }));
}

export function dialogOf(texts: readonly string[], overrides: Partial<DialogImport> = {}): DialogImport {
  return {
    id: 'dialog_1',
    title: 'Evenings',
    sourceType: 'plain_text',
    parsedMessages: messages(texts),
    participants: [...PARTICIPANTS],
    createdAt: '2026-01-01T00:00:00.000Z',
    updatedAt: '2026-01-01T00:00:00.000Z',
    deleteRawAfterAnalysis: true,
    userParticipantId: PARTICIPANTS[0].id,
    ...overrides,
  };
}

/** `count` texts of `length` characters each. */
export function texts(count: number, length = 10): string[] {
  return Array.from({ length: count }, (_, index) => `m${index + 1} `.padEnd(length, 'x'));
}

/** One answer of the scripted model: a text, a failure, or a text made from the request. */
export type ScriptedAnswer = string | Error | ((messages: readonly ChatMessage[]) => string);

export interface RecordedCall {
  readonly messages: readonly ChatMessage[];
  readonly options: GenerateOptions | undefined;
}

/** A model that answers each call from a script, the last entry repeating. */
export class ScriptedProvider implements ModelProvider {
  readonly id = 'ollama';
  readonly name = 'Scripted model';
  readonly calls: RecordedCall[] = [];

  constructor(private readonly script: readonly ScriptedAnswer[]) {}

  isAvailable(): Promise<boolean> {
    return Promise.resolve(true);
  }

  generate(messages: readonly ChatMessage[], options?: GenerateOptions): Promise<string> {
    const answer = this.script[Math.min(this.calls.length, this.script.length - 1)];
    this.calls.push({ messages, options });
    if (answer instanceof Error) return Promise.reject(answer);
    return Promise.resolve(typeof answer === 'function' ? answer(messages) : (answer ?? ''));
  }
}

/** The message numbers a part prompt shows, read back from its lines. */
export function promptNumbers(prompt: readonly ChatMessage[]): number[] {
  const user = prompt[1]?.content ?? '';
  return [...user.matchAll(/^(\d+)\. \[/gm)].map((match) => Number(match[1]));
}

/** An answer citing the first message of the part with one finding of each kind, titled after the part. */
export function partAnswer(prompt: readonly ChatMessage[], summary = 'A part summary.'): string {
  const numbers = promptNumbers(prompt);
  const first = numbers[0] ?? 1;
  const evidence = [first];
  return JSON.stringify({
    summary,
    patterns: [{ title: `Pattern of ${first}`, hypothesis: 'Perhaps.', confidence: 'medium', evidence }],
    conflictCycles: [{ title: 'Cycle', steps: ['One', 'Two'], possibleTrigger: '', protectiveStrategies: [], evidence }],
    needsAndBoundaries: [{ category: 'need', text: 'Rest', whose: 'user', confidence: 'low', evidence }],
    repairMoments: [{ title: 'Sorry', description: '', evidence }],
    closenessMoments: [],
    ruptureMoments: [],
    communicationNotes: ['Short replies.'],
    openQuestions: ['What helps?'],
    selfMapItems: [{ category: 'value', text: 'Rest matters', confidence: 'low' }],
  });
}

/** A transport whose chats the given model answers; it lists and downloads nothing. */
export function transportTo(model: ModelProvider): ModelTransport {
  return chatTransport((_endpoint, _model, messages, options) => model.generate(messages, options));
}
