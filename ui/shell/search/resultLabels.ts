// What a search result says about where it stands, in the current language.

import type { DialogImport } from '../../document/types';
import type { TextTable } from '../../i18n/languages';
import type { SearchResult } from '../../search/liveIndex';
import type { FindingSection } from '../../search/sources';
import { formatDate } from '../../i18n/dates';
import type { Route } from '../routes';

/** A participant's name as reports show it: anonymised when the setting says so. */
function speaker(dialog: DialogImport, participantId: string, anonymize: boolean, t: TextTable): string {
  const participant = dialog.participants.find((candidate) => candidate.id === participantId);
  if (participant === undefined) return t.common.unknown;
  return anonymize && participant.anonymizedName !== '' ? participant.anonymizedName : participant.displayName;
}

function sectionName(section: FindingSection, t: TextTable): string {
  switch (section) {
    case 'summary':
      return t.search.summary;
    case 'pattern':
      return t.report.patterns;
    case 'cycle':
      return t.report.cycles;
    case 'need':
      return t.report.needs;
    case 'repair':
      return t.report.repair;
    case 'closeness':
      return t.report.closeness;
    case 'rupture':
      return t.report.rupture;
  }
}

/** The parts of a result's line above its excerpt, each shown isolated, joined by " · ". */
export function resultContext(result: SearchResult, anonymize: boolean, t: TextTable): string[] {
  switch (result.kind) {
    case 'note':
    case 'reflection': {
      const definitions: Readonly<Record<string, { readonly title: string } | undefined>> = t.sessions.definitions;
      return [definitions[result.entry.sessionId]?.title ?? result.entry.sessionId, formatDate(t.locale, result.entry.createdAt)];
    }
    case 'selfmap':
      return [t.categories[result.item.category]];
    case 'message':
      return [
        result.dialog.title,
        speaker(result.dialog, result.message.participantId, anonymize, t),
        result.message.timestamp ?? t.report.messageNumber({ number: result.position }),
      ];
    case 'finding':
      return [result.report.title, sectionName(result.finding.section, t)];
  }
}

/** Where a result opens: its exact item. */
export function resultRoute(result: SearchResult): Route {
  switch (result.kind) {
    case 'note':
    case 'reflection':
      return { name: 'sessions', sessionId: result.entry.sessionId, entryId: result.entry.id, part: result.kind };
    case 'selfmap':
      return { name: 'selfmap', itemId: result.item.id };
    case 'message':
      return { name: 'dialogs', dialogId: result.dialog.id, messageId: result.message.id };
    case 'finding':
      return { name: 'dialogs', dialogId: result.report.dialogImportId, reportId: result.report.id, findingId: result.finding.id ?? 'summary' };
  }
}
