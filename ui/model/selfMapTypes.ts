// Stand-in for the document's Self Map vocabulary until the document model lands.

export const SELF_MAP_CATEGORIES = [
  'desire',
  'fear',
  'pattern',
  'part',
  'value',
  'body_signal',
  'future_self',
  'decision_tension',
  'open_question',
  'next_step',
] as const;
export type SelfMapCategory = (typeof SELF_MAP_CATEGORIES)[number];

export const CONFIDENCE_LEVELS = ['low', 'medium', 'high'] as const;
export type Confidence = (typeof CONFIDENCE_LEVELS)[number];

export interface SelfMapSuggestion {
  readonly category: SelfMapCategory;
  readonly text: string;
  readonly confidence: Confidence;
  readonly sourceSessionId?: string;
  readonly sourceReportId?: string;
}
