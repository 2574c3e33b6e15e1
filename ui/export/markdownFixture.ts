// A document that touches every line kind of the readable export.

import { defaultAppData } from '../document/defaults';
import { FIXED_NOW, report } from '../document/testFixtures';
import type { AppData, NeedOrBoundary } from '../document/types';

const AT = '2026-02-01T00:00:00.000Z';

export function exportedDocument(): AppData {
  const base = defaultAppData(FIXED_NOW, 'en');
  const needWithoutSide = { id: 'need_2', category: 'boundary', text: 'Quiet evenings.', confidence: 'low', evidenceMessageIds: [] } as unknown as NeedOrBoundary;
  return {
    ...base,
    routeSummary: { text: 'You moved slowly.\nThat was enough.', source: 'heuristic', createdAt: AT },
    selfMap: {
      items: [
        { id: 'self_2', category: 'body_signal', text: 'Tight shoulders before calls', confidence: 'high', userEdited: true, createdAt: AT, updatedAt: AT },
        { id: 'self_1', category: 'value', text: 'Rest matters', userEdited: false, createdAt: AT, updatedAt: AT },
      ],
      updatedAt: AT,
    },
    sessionEntries: [
      {
        id: 'entry_3', sessionId: 'fears', content: 'I fear being seen.\nAnd being missed.', aiReflection: 'Perhaps both fears protect you.',
        suggestedItems: [{ category: 'fear', text: 'Being seen', confidence: 'medium', sourceSessionId: 'fears' }],
        createdAt: AT, updatedAt: AT,
      },
      { id: 'entry_2', sessionId: 'desires', content: 'More time outside.', createdAt: AT, updatedAt: AT },
      { id: 'entry_1', sessionId: 'retired_session', content: 'An old note.', aiReflection: '', suggestedItems: [], createdAt: AT, updatedAt: AT },
    ],
    dialogReports: [
      report({
        id: 'report_2',
        title: 'Dialog Mirror · Anna',
        summary: 'Two people waiting for each other.',
        patterns: [{ id: 'pattern_1', title: 'Waiting', hypothesis: 'Each waits for the other to start.', confidence: 'medium', evidenceMessageIds: [] }],
        conflictCycles: [{ id: 'cycle_1', title: 'Silence loop', steps: ['A goes quiet', 'B asks', 'A withdraws'], possibleProtectiveStrategies: [], evidenceMessageIds: [] }],
        needsAndBoundaries: [
          { id: 'need_1', category: 'need', text: 'To be asked first.', whose: 'user', confidence: 'high', evidenceMessageIds: [] },
          needWithoutSide,
        ],
        openQuestions: ['What does silence mean to each of you?', 'Who starts again?'],
      }),
      report({ id: 'report_1', title: 'Dialog Mirror · Ben', summary: 'Short.', patterns: [], openQuestions: [] }),
    ],
  };
}
