// A deterministic document of about the given size, shaped like a long-used
// one: most of its weight in imported dialogs, the rest in notes, Self Map
// items and reports.

import { defaultAppData } from '../document/defaults';
import type { AppData, DialogImport, DialogReport, ParsedMessage, SessionEntry, SelfMapItem } from '../document/types';
import { seededRandom } from './seededRandom';

const WORDS = [
  'tomorrow', 'maybe', 'tired', 'call', 'work', 'sorry', 'love', 'again', 'why', 'later', 'home', 'listen',
  'завтра', 'может', 'устал', 'позвони', 'работа', 'прости', 'снова', 'почему', 'потом', 'дома',
  'morgen', 'vielleicht', 'müde', 'Arbeit', 'später', 'wieder', 'warum', 'zuhause', '🙂', '…',
];

export function makeDocument(targetBytes: number, now: Date): AppData {
  const random = seededRandom(42);
  const pick = <T>(list: readonly T[]): T => list[Math.floor(random() * list.length)] as T;
  const sentence = (words: number) => Array.from({ length: words }, () => pick(WORDS)).join(' ');
  const uuid = (n: number) => `00000000-0000-4000-8000-${n.toString(16).padStart(12, '0')}`;
  const at = (daysAgo: number) => new Date(now.getTime() - daysAgo * 86_400_000).toISOString();
  let counter = 0;
  const id = (prefix: string) => `${prefix}_${uuid((counter += 1))}`;

  const base = defaultAppData(now, 'en');
  const sessionEntries: SessionEntry[] = [];
  const items: SelfMapItem[] = [];
  const dialogs: DialogImport[] = [];
  const dialogReports: DialogReport[] = [];
  let bytes = 0;
  while (bytes < targetBytes) {
    const createdAt = at(dialogs.length === 0 ? 45 : random() * 25);
    const messages: ParsedMessage[] = Array.from({ length: 400 }, (_, i) => ({
      id: id('msg'),
      participantId: i % 2 === 0 ? 'p_anna' : 'p_ben',
      text: sentence(4 + Math.floor(random() * 30)),
      timestamp: `15.01.23 ${String(i % 24).padStart(2, '0')}:30`,
      sourceLine: i + 1,
    }));
    const dialog: DialogImport = {
      id: id('dialog'), title: sentence(3), sourceType: 'whatsapp_txt', parsedMessages: messages,
      participants: [
        { id: 'p_anna', displayName: 'Anna', anonymizedName: 'Person A' },
        { id: 'p_ben', displayName: 'Ben', anonymizedName: 'Person B' },
      ],
      redactionCounts: { phone: 2 }, createdAt, updatedAt: createdAt, deleteRawAfterAnalysis: true,
    };
    const cited = messages.slice(0, 8).map((message) => message.id);
    dialogReports.push({
      id: id('report'), dialogImportId: dialog.id, focus: ['conflict', 'repair'], title: `Dialog Mirror · ${dialog.title}`,
      summary: sentence(80),
      patterns: [{ id: id('pattern'), title: sentence(3), hypothesis: sentence(40), confidence: 'medium', evidenceMessageIds: cited }],
      conflictCycles: [], needsAndBoundaries: [],
      repairMoments: [{ id: id('moment'), title: sentence(3), description: sentence(20), messageIds: cited.slice(0, 3) }],
      closenessMoments: [], ruptureMoments: [], userCommunicationNotes: [sentence(20)], openQuestions: [sentence(12)],
      possibleSelfMapItems: [], createdAt, source: 'llm',
      evidenceQuotes: Object.fromEntries(messages.slice(0, 8).map((m, i) => [m.id, { messageId: m.id, index: i + 1, participantId: m.participantId, text: m.text }])),
    });
    dialogs.push(dialog);
    for (let n = 0; n < 20; n += 1) {
      sessionEntries.push({
        id: id('entry'), sessionId: pick(base.sessions).id, content: sentence(120), aiReflection: sentence(90),
        createdAt, updatedAt: createdAt,
      });
      items.push({ id: id('self'), category: 'pattern', text: sentence(12), confidence: 'low', userEdited: false, createdAt, updatedAt: createdAt });
    }
    bytes = JSON.stringify(dialogs.at(-1)).length * dialogs.length * 1.25;
  }
  return { ...base, sessionEntries, selfMap: { items, updatedAt: base.selfMap.updatedAt }, dialogs, dialogReports };
}
