// The document the search tests open: long lists with one text of each kind
// holding the language's search word, far down its list, plus a Self Map
// item of hostile markup that the word also finds.

import { defaultAppData } from '../document/defaults';
import { report } from '../document/testFixtures';
import type { AppData, DialogImport, ParsedMessage, SelfMapItem, SessionEntry } from '../document/types';
import type { Language } from '../i18n/languages';
import { HOSTILE_TEXTS } from './hostileTexts';

const AT = Date.parse('2026-01-01T00:00:00.000Z');
const time = (minutes: number) => new Date(AT + minutes * 60_000).toISOString();

export interface SearchCase {
  /** What the user types. */
  readonly query: string;
  /** The words the excerpts mark, as they stand in the texts. */
  readonly marked: string;
  readonly note: string;
  readonly reflection: string;
  readonly item: string;
  readonly message: string;
  readonly finding: string;
}

/** Per language: a query that folds (ё as е, ß as ss, case) to the words of the texts. */
export const SEARCH_CASES: Readonly<Record<Language, SearchCase>> = {
  en: {
    query: 'HARBOUR',
    marked: 'harbour',
    note: 'Walked past the harbour today.',
    reflection: 'The harbour may stand for rest.',
    item: 'A harbour inside me',
    message: 'Meet me at the harbour at six',
    finding: 'Harbour and distance',
  },
  ru: {
    query: 'ежик',
    marked: 'ёжик',
    note: 'Видела, как ёжик шёл к дому.',
    reflection: 'Ёжик может означать осторожность.',
    item: 'Ёжик внутри меня',
    message: 'Смотри, ёжик в саду',
    finding: 'Ёжик и дистанция',
  },
  de: {
    query: 'strasse',
    marked: 'Straße',
    note: 'Heute lange an der Straße gestanden.',
    reflection: 'Die Straße steht vielleicht für Aufbruch.',
    item: 'Eine Straße in mir',
    message: 'Treffen wir uns an der Straße',
    finding: 'Straße und Abstand',
  },
};

export const TARGET = {
  entryId: 'entry_search_target',
  sessionId: 'fears',
  itemId: 'self_search_target',
  hostileItemId: 'self_search_hostile',
  dialogId: 'dialog_search',
  messageId: 'msg_search_target',
  /** 1-based place of the message in its dialog. */
  messagePosition: 322,
  reportId: 'report_search',
  findingId: 'pattern_search_target',
} as const;

/** 200 notes, 300 items and a dialog of 500 messages; the found texts are the oldest of their lists. */
export function searchDocument(language: Language): AppData {
  const words = SEARCH_CASES[language];
  const base = defaultAppData(new Date(AT), language);
  const notes: SessionEntry[] = Array.from({ length: 200 }, (_, index) => ({
    id: `entry_fill_${String(index)}`,
    sessionId: TARGET.sessionId,
    content: `Note ${String(index)}: a few lines about an ordinary day.`,
    aiReflection: 'A gentle mirror with a few hypotheses.',
    createdAt: time(1000 + index),
    updatedAt: time(1000 + index),
  }));
  notes.reverse();
  notes.push({ id: TARGET.entryId, sessionId: TARGET.sessionId, content: words.note, aiReflection: words.reflection, createdAt: time(1), updatedAt: time(1) });
  const items: SelfMapItem[] = Array.from({ length: 300 }, (_, index) => ({
    id: `self_fill_${String(index)}`,
    category: 'fear',
    text: `Working hypothesis ${String(index)} about slow mornings`,
    confidence: 'medium',
    userEdited: true,
    createdAt: time(1000 + index),
    updatedAt: time(1000 + index),
  }));
  items.reverse();
  items.push(
    { id: TARGET.itemId, category: 'fear', text: words.item, confidence: 'low', userEdited: true, createdAt: time(1), updatedAt: time(1) },
    {
      id: TARGET.hostileItemId,
      category: 'pattern',
      text: `${words.item} ${HOSTILE_TEXTS.map((hostile) => hostile.text).join(' ')}`.slice(0, 2000),
      confidence: 'low',
      userEdited: true,
      createdAt: time(0),
      updatedAt: time(0),
    },
  );
  const messages: ParsedMessage[] = Array.from({ length: 500 }, (_, index) => ({
    id: index === TARGET.messagePosition - 1 ? TARGET.messageId : `msg_fill_${String(index)}`,
    participantId: index % 2 === 0 ? 'p_anna' : 'p_ben',
    text: index === TARGET.messagePosition - 1 ? words.message : `Message ${String(index)} about the weekend`,
    timestamp: `15.01.26 ${String(10 + (index % 12))}:${String(index % 60).padStart(2, '0')}`,
    sourceLine: index + 1,
  }));
  const dialog: DialogImport = {
    id: TARGET.dialogId,
    title: 'Chat with Ben',
    sourceType: 'whatsapp_txt',
    parsedMessages: messages,
    participants: [
      { id: 'p_anna', displayName: 'Anna', anonymizedName: 'Person A', isUser: true },
      { id: 'p_ben', displayName: 'Ben', anonymizedName: 'Person B', isUser: false },
    ],
    createdAt: time(5),
    updatedAt: time(5),
    deleteRawAfterAnalysis: true,
    userParticipantId: 'p_anna',
  };
  const found = report({
    id: TARGET.reportId,
    dialogImportId: TARGET.dialogId,
    title: 'Dialog Mirror · Chat with Ben',
    summary: 'Two people, a long weekend.',
    patterns: [
      { id: 'pattern_fill', title: 'Weekend plans', hypothesis: 'Plans may carry hopes.', confidence: 'low', evidenceMessageIds: ['msg_fill_1'] },
      { id: TARGET.findingId, title: words.finding, hypothesis: 'A place to rest, perhaps.', confidence: 'medium', evidenceMessageIds: [TARGET.messageId] },
    ],
    repairMoments: [],
    createdAt: time(6),
  });
  // Messages kept until deleted, whatever the day the test runs.
  const settings = { ...base.settings, dialogRetentionDays: 0 };
  return { ...base, settings, sessionEntries: notes, selfMap: { items, updatedAt: time(0) }, dialogs: [dialog], dialogReports: [found] };
}
