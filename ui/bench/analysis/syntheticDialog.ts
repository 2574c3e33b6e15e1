// Dialogs made up from a fixed seed, so every run and every engine reads the
// same messages. "everyday" sprinkles the lexicons' words and questions the
// way chats do; "plain" has none, so the offline report must read every
// message to the end.

import type { DialogImport, ParsedMessage } from '../../document/types';
import { seededRandom } from '../seededRandom';

export type DialogKind = 'everyday' | 'plain';

const PLAIN_WORDS = (
  'I think we should talk about it later today maybe the weekend works better for me honestly ' +
  'not sure what you meant yesterday but it felt a bit distant okay sounds good ' +
  'ich weiß nicht ob das klappt aber lass uns morgen reden ' +
  'я думаю что это хорошая идея давай обсудим вечером'
).split(' ');
const LEXICON_WORDS = ['sorry', 'never', 'thanks', 'please', 'Прости', 'immer', 'danke', 'can’t', 'love', 'need'];

function sentence(random: () => number, kind: DialogKind): string {
  const words: string[] = [];
  const count = 3 + Math.floor(random() * 25);
  for (let index = 0; index < count; index++) {
    const lexicon = kind === 'everyday' && random() < 0.01;
    const list = lexicon ? LEXICON_WORDS : PLAIN_WORDS;
    words.push(list[Math.floor(random() * list.length)] ?? '');
  }
  const ending = kind === 'everyday' && random() < 0.1 ? '?' : '.';
  return words.join(' ') + ending;
}

export function syntheticDialog(count: number, kind: DialogKind): DialogImport {
  const random = seededRandom(count + (kind === 'plain' ? 1 : 0));
  const parsedMessages: ParsedMessage[] = [];
  for (let index = 0; index < count; index++) {
    const long = random() < 0.02;
    const text = long ? Array.from({ length: 20 }, () => sentence(random, kind)).join(' ') : sentence(random, kind);
    parsedMessages.push({
      id: `msg_${String(index + 1)}`,
      participantId: random() < 0.55 ? 'p_anna' : 'p_ben',
      text,
      timestamp: `${String(1 + (index % 28))}/03/24, 14:${String(index % 60).padStart(2, '0')}`,
      sourceLine: index + 1,
    });
  }
  return {
    id: 'dialog_bench',
    title: 'Bench',
    sourceType: 'whatsapp_txt',
    parsedMessages,
    participants: [
      { id: 'p_anna', displayName: 'Anna Keller', anonymizedName: 'Person A' },
      { id: 'p_ben', displayName: 'Ben', anonymizedName: 'Person B' },
    ],
    createdAt: '2026-01-01T00:00:00.000Z',
    updatedAt: '2026-01-01T00:00:00.000Z',
    deleteRawAfterAnalysis: true,
    userParticipantId: 'p_anna',
  };
}
