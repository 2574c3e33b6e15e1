// What the Self Map page reads from the document: filter counts, the groups
// shown, the provenance of each item, and the texts of its confirmations.

import { SELF_MAP_CATEGORIES, type AppData, type SelfMapCategory, type SelfMapItem } from '../document/types';
import type { TextTable } from '../i18n/languages';
import { sessionTitle } from '../domain/localizedSession';

export type CategoryFilter = 'all' | SelfMapCategory;

export interface CategoryCount {
  readonly category: SelfMapCategory;
  readonly count: number;
}

/** The categories that hold items, in category order, with their counts. */
export function categoryCounts(items: readonly SelfMapItem[]): CategoryCount[] {
  const counts = new Map<SelfMapCategory, number>();
  for (const item of items) counts.set(item.category, (counts.get(item.category) ?? 0) + 1);
  return SELF_MAP_CATEGORIES.flatMap((category) => {
    const count = counts.get(category);
    return count === undefined ? [] : [{ category, count }];
  });
}

export interface ItemGroup {
  readonly category: SelfMapCategory;
  readonly items: readonly SelfMapItem[];
}

/** The non-empty groups the filter lets through, in category order, items in list order. */
export function visibleGroups(items: readonly SelfMapItem[], filter: CategoryFilter): ItemGroup[] {
  const byCategory = new Map<SelfMapCategory, SelfMapItem[]>();
  for (const item of items) {
    if (filter !== 'all' && item.category !== filter) continue;
    const group = byCategory.get(item.category);
    if (group === undefined) byCategory.set(item.category, [item]);
    else group.push(item);
  }
  return SELF_MAP_CATEGORIES.flatMap((category) => {
    const group = byCategory.get(category);
    return group === undefined ? [] : [{ category, items: group }];
  });
}

export type Provenance =
  | { readonly kind: 'session'; readonly sessionId: string; readonly title: string }
  | { readonly kind: 'report'; readonly reportId: string; readonly title: string }
  | { readonly kind: 'deletedReport' }
  | { readonly kind: 'own' }
  | { readonly kind: 'none' };

/** Where an item came from: its session, its dialog report, the user, or nothing to say. */
export function provenanceOf(
  item: SelfMapItem,
  data: Pick<AppData, 'sessions' | 'dialogReports' | 'dialogs'>,
  texts: TextTable,
): Provenance {
  if (item.sourceSessionId !== undefined) {
    const title = sessionTitle(data.sessions, item.sourceSessionId, texts);
    return title === undefined ? { kind: 'none' } : { kind: 'session', sessionId: item.sourceSessionId, title };
  }
  if (item.sourceReportId !== undefined) {
    const report = data.dialogReports.find((candidate) => candidate.id === item.sourceReportId);
    if (report === undefined) return { kind: 'deletedReport' };
    const dialog = data.dialogs.find((candidate) => candidate.id === report.dialogImportId);
    return { kind: 'report', reportId: report.id, title: dialog?.title ?? report.title };
  }
  return item.userEdited ? { kind: 'own' } : { kind: 'none' };
}

export const DELETE_QUOTE_LIMIT = 80;

export function deleteQuote(text: string): string {
  return text.length > DELETE_QUOTE_LIMIT ? `${text.slice(0, DELETE_QUOTE_LIMIT)}…` : text;
}
