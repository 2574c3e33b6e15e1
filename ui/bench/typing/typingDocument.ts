// The documents the typing and page-switching benchmarks open: a Self Map of
// thousands of items, a route with a thousand notes, a stored dialog of a
// hundred thousand messages with a report on it.
import { defaultAppData } from '../../document/defaults';
import {
  SELF_MAP_CATEGORIES,
  type AppData,
  type DialogImport,
  type DialogReport,
  type ParsedMessage,
  type SelfMapItem,
  type SessionEntry,
} from '../../document/types';

const AT = Date.parse('2026-01-01T00:00:00.000Z');

/**
 * A Self Map of `count` items over all categories; with `firstLength`, the
 * first card of the page (the newest desire) holds a text of that length.
 */
export function mapOf(count: number, firstLength?: number): AppData {
  const data = defaultAppData(new Date(AT), 'en');
  const items: SelfMapItem[] = Array.from({ length: count }, (_, index) => {
    const at = new Date(AT + index * 60_000).toISOString();
    return {
      id: `self_bench_${String(index)}`,
      category: SELF_MAP_CATEGORIES[index % SELF_MAP_CATEGORIES.length] ?? 'open_question',
      text: `Working hypothesis number ${String(index)}: something about quiet mornings and slow decisions.`,
      confidence: 'medium',
      userEdited: true,
      createdAt: at,
      updatedAt: at,
    };
  });
  items.reverse();
  const first = items[0];
  if (firstLength !== undefined && first !== undefined) {
    items[0] = { ...first, category: 'desire', text: longText(firstLength) };
  }
  return { ...data, selfMap: { items, updatedAt: data.selfMap.updatedAt } };
}

export function routeWithNotes(count: number): AppData {
  const data = defaultAppData(new Date(AT), 'en');
  const entries: SessionEntry[] = Array.from({ length: count }, (_, index) => {
    const at = new Date(AT + index * 60_000).toISOString();
    return {
      id: `entry_bench_${String(index)}`,
      // All in the first session, which the page opens on.
      sessionId: 'desires',
      content: `Note ${String(index)}: a few honest lines about the day.\nAnd a second line.`,
      aiReflection: 'A gentle mirror with a few hypotheses.\n\nQuestions:\n- What feels alive?',
      suggestedItems: [{ category: 'desire', text: `Suggestion ${String(index)}`, confidence: 'low', sourceSessionId: 'desires' }],
      createdAt: at,
      updatedAt: at,
    };
  });
  return { ...data, sessionEntries: entries.reverse() };
}

/** One stored dialog of `count` messages between two people, with a report citing messages all through it. */
export function dialogOf(count: number): AppData {
  const data = defaultAppData(new Date(AT), 'en');
  const createdAt = new Date(AT).toISOString();
  const messages: ParsedMessage[] = Array.from({ length: count }, (_, index) => ({
    id: `msg_bench_${String(index)}`,
    participantId: index % 2 === 0 ? 'p_anna' : 'p_ben',
    text: `Message ${String(index)}: later, maybe tomorrow?`,
    timestamp: `15.01.23 ${String(index % 24).padStart(2, '0')}:30`,
    sourceLine: index + 1,
  }));
  const dialog: DialogImport = {
    id: 'dialog_bench',
    title: 'A long year',
    sourceType: 'whatsapp_txt',
    parsedMessages: messages,
    participants: [
      { id: 'p_anna', displayName: 'Anna', anonymizedName: 'Person A', isUser: true },
      { id: 'p_ben', displayName: 'Ben', anonymizedName: 'Person B' },
    ],
    userParticipantId: 'p_anna',
    createdAt,
    updatedAt: createdAt,
    deleteRawAfterAnalysis: true,
  };
  const cite = (from: number) => Array.from({ length: 8 }, (_, index) => `msg_bench_${String(Math.floor(((from + index * 7) * count) / 97) % count)}`);
  const report: DialogReport = {
    id: 'report_bench',
    dialogImportId: dialog.id,
    focus: ['conflict', 'repair'],
    title: 'Dialog Mirror · A long year',
    summary: 'Hypotheses only.',
    patterns: Array.from({ length: 6 }, (_, index) => ({
      id: `pattern_bench_${String(index)}`,
      title: `Pattern ${String(index)}`,
      hypothesis: 'Plans move to later when one of you is tired.',
      confidence: 'medium' as const,
      evidenceMessageIds: cite(index),
    })),
    conflictCycles: [],
    needsAndBoundaries: [],
    repairMoments: [{ id: 'moment_bench', title: 'Coming back', description: 'A later message returns.', messageIds: cite(11) }],
    closenessMoments: [],
    ruptureMoments: [],
    userCommunicationNotes: [],
    openQuestions: [],
    possibleSelfMapItems: [],
    createdAt,
    source: 'heuristic',
    evidenceQuotes: {},
  };
  return { ...data, dialogs: [dialog], dialogReports: [report] };
}

/** Ordinary words, repeated up to `length` characters. */
export function longText(length: number): string {
  const words = 'honest quiet morning slow decision again later maybe tired listen ';
  return words.repeat(Math.ceil(length / words.length)).slice(0, length);
}
