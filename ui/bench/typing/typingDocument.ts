// The documents the typing benchmark opens: a Self Map of 2,000 items, and a
// route with 1,000 notes.
import { defaultAppData } from '../../document/defaults';
import { SELF_MAP_CATEGORIES, type AppData, type SelfMapItem, type SessionEntry } from '../../document/types';

const AT = Date.parse('2026-01-01T00:00:00.000Z');

export function mapOf(count: number): AppData {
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
  return { ...data, selfMap: { items: items.reverse(), updatedAt: data.selfMap.updatedAt } };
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
