// The search benchmark's document: 1,000 notes with reflections, 2,000 Self
// Map items, 20 dialogs of 5,000 messages each (100,000 messages) with a
// report each, in English, Russian and German words drawn from a vocabulary
// of tens of thousands of forms (as inflected languages have), common words
// far more often than rare ones.

import { defaultAppData } from '../../document/defaults';
import { SELF_MAP_CATEGORIES, type AppData, type DialogImport, type DialogReport, type SelfMapItem, type SessionEntry } from '../../document/types';
import { seededRandom } from '../seededRandom';

const AT = Date.parse('2026-06-01T00:00:00.000Z');
const LATIN = ['ka', 'ro', 'mi', 'te', 'sun', 'lo', 'va', 'ber', 'an', 'gel', 'fri', 'de', 'ho', 'mor', 'ti', 'red', 'wal', 'ke', 'la', 'ste'];
const GERMAN = ['straß', 'mü', 'bä', 'schö', 'ar', 'beit', 'zeit', 'haus', 'lie', 'be', 'ge', 'fühl', 'wei', 'ter', 'ru', 'hig', 'angst', 'ü', 'ber', 'ö'];
const CYRILLIC = ['ра', 'бо', 'та', 'ё', 'жи', 'кй', 'ло', 'ве', 'ми', 'ну', 'сто', 'ры', 'до', 'ма', 'по', 'чем', 'ус', 'тал', 'сно', 'ва'];
const COMMON = ['the', 'and', 'maybe', 'tired', 'again', 'love', 'work', 'и', 'не', 'может', 'устал', 'снова', 'und', 'nicht', 'vielleicht', 'müde', 'wieder'];

export const BENCH_MESSAGES = 100_000;

function vocabulary(random: () => number, syllables: readonly string[], count: number): string[] {
  const words = new Set<string>();
  while (words.size < count) {
    const length = 2 + Math.floor(random() * 3);
    words.add(Array.from({ length }, () => syllables[Math.floor(random() * syllables.length)] ?? '').join(''));
  }
  return [...words];
}

export function searchBenchDocument(): AppData {
  const random = seededRandom(2026);
  const words = [
    ...vocabulary(random, LATIN, 15_000),
    ...vocabulary(random, GERMAN, 15_000),
    ...vocabulary(random, CYRILLIC, 15_000),
  ];
  // Common words half the time; otherwise a skewed pick: a few forms often, most rarely.
  const word = () =>
    random() < 0.5 ? (COMMON[Math.floor(random() * COMMON.length)] ?? '') : (words[Math.floor(words.length * random() ** 3)] ?? '');
  const sentence = (count: number) => Array.from({ length: count }, word).join(' ');
  const time = (minutes: number) => new Date(AT - minutes * 60_000).toISOString();
  const base = defaultAppData(new Date(AT), 'en');

  const sessionEntries: SessionEntry[] = Array.from({ length: 1000 }, (_, n) => ({
    id: `entry_bench_${String(n)}`,
    sessionId: base.sessions[n % base.sessions.length]?.id ?? 'desires',
    content: sentence(90),
    aiReflection: sentence(70),
    createdAt: time(n * 30),
    updatedAt: time(n * 30),
  }));
  const items: SelfMapItem[] = Array.from({ length: 2000 }, (_, n) => ({
    id: `self_bench_${String(n)}`,
    category: SELF_MAP_CATEGORIES[n % SELF_MAP_CATEGORIES.length] ?? 'fear',
    text: sentence(10),
    confidence: 'low',
    userEdited: true,
    createdAt: time(n * 10),
    updatedAt: time(n * 10),
  }));
  const dialogs: DialogImport[] = [];
  const dialogReports: DialogReport[] = [];
  const perDialog = BENCH_MESSAGES / 20;
  for (let d = 0; d < 20; d += 1) {
    const id = `dialog_bench_${String(d)}`;
    dialogs.push({
      id,
      title: `Chat ${String(d)}`,
      sourceType: 'whatsapp_txt',
      parsedMessages: Array.from({ length: perDialog }, (_, n) => ({
        id: `msg_${String(d)}_${String(n)}`,
        participantId: n % 2 === 0 ? 'p_anna' : 'p_ben',
        text: sentence(2 + Math.floor(random() * 6)),
        timestamp: `15.01.26 ${String(n % 24).padStart(2, '0')}:30`,
        sourceLine: n + 1,
      })),
      participants: [
        { id: 'p_anna', displayName: 'Anna', anonymizedName: 'Person A', isUser: true },
        { id: 'p_ben', displayName: 'Ben', anonymizedName: 'Person B', isUser: false },
      ],
      createdAt: time(d * 100),
      updatedAt: time(d * 100),
      deleteRawAfterAnalysis: true,
      userParticipantId: 'p_anna',
    });
    dialogReports.push({
      id: `report_bench_${String(d)}`,
      dialogImportId: id,
      focus: ['conflict'],
      title: `Dialog Mirror · Chat ${String(d)}`,
      summary: sentence(60),
      patterns: Array.from({ length: 3 }, (_, n) => ({ id: `pattern_${String(d)}_${String(n)}`, title: sentence(4), hypothesis: sentence(30), confidence: 'low' as const, evidenceMessageIds: [] })),
      conflictCycles: [],
      needsAndBoundaries: [],
      repairMoments: [{ id: `moment_${String(d)}`, title: sentence(3), description: sentence(20), messageIds: [] }],
      closenessMoments: [],
      ruptureMoments: [],
      userCommunicationNotes: [],
      openQuestions: [],
      possibleSelfMapItems: [],
      createdAt: time(d * 100),
      source: 'llm',
      evidenceQuotes: {},
    });
  }
  // Messages are kept whatever the day the benchmark runs.
  const settings = { ...base.settings, dialogRetentionDays: 0 };
  return { ...base, settings, sessionEntries, selfMap: { items, updatedAt: time(0) }, dialogs, dialogReports };
}

/** The five-letter queries typed letter by letter: a common word, and forms from each vocabulary. */
export const BENCH_QUERIES = ['tired', 'устал', 'müdes', 'karom', 'arbei'] as const;
