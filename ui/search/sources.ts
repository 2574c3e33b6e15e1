// The searchable texts of the document: which records search looks into, and
// the text of each part of them.

import type { DialogImport, DialogReport, SelfMapItem, SessionEntry } from '../document/types';

/** The kinds of result, in the order the results view groups them. */
export const SEARCH_KINDS = ['note', 'reflection', 'selfmap', 'message', 'finding'] as const;
export type SearchKind = (typeof SEARCH_KINDS)[number];

/** The sections of a report whose findings can be searched. */
export type FindingSection = 'summary' | 'pattern' | 'cycle' | 'need' | 'repair' | 'closeness' | 'rupture';

/** One finding of a report: its id (none for the summary) and its searchable text. */
export interface Finding {
  readonly section: FindingSection;
  readonly id?: string;
  readonly text: string;
}

/** A record the index holds, with the kind of its searchable parts. */
export type SearchSource =
  | { readonly kind: 'entry'; readonly record: SessionEntry }
  | { readonly kind: 'item'; readonly record: SelfMapItem }
  | { readonly kind: 'dialog'; readonly record: DialogImport }
  | { readonly kind: 'report'; readonly record: DialogReport; readonly findings: readonly Finding[] };

/** A report's title and summary, then every finding, each as one text. */
export function findingsOf(report: DialogReport): Finding[] {
  const lines = (...parts: (string | undefined)[]) => parts.filter((part) => part !== undefined && part !== '').join('\n');
  return [
    { section: 'summary', text: lines(report.title, report.summary) },
    ...report.patterns.map((pattern) => ({ section: 'pattern' as const, id: pattern.id, text: lines(pattern.title, pattern.hypothesis) })),
    ...report.conflictCycles.map((cycle) => ({
      section: 'cycle' as const,
      id: cycle.id,
      text: lines(cycle.title, ...cycle.steps, cycle.possibleTrigger, ...cycle.possibleProtectiveStrategies),
    })),
    ...report.needsAndBoundaries.map((need) => ({ section: 'need' as const, id: need.id, text: need.text })),
    ...report.repairMoments.map((moment) => ({ section: 'repair' as const, id: moment.id, text: lines(moment.title, moment.description) })),
    ...report.closenessMoments.map((moment) => ({ section: 'closeness' as const, id: moment.id, text: lines(moment.title, moment.description) })),
    ...report.ruptureMoments.map((moment) => ({ section: 'rupture' as const, id: moment.id, text: lines(moment.title, moment.description) })),
  ];
}

/** Milliseconds since the epoch, 0 for a time that does not read. */
export function timeOf(timestamp: string | undefined): number {
  const time = timestamp === undefined ? Number.NaN : Date.parse(timestamp);
  return Number.isNaN(time) ? 0 : time;
}
