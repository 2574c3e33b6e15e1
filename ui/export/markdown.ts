// The readable export: the Self Map, the session notes and the dialog reports
// as Markdown, labelled from the current text table.

import { dialogInsightLines } from '../dialogs/insights/markdown';
import type { AppData, DialogReport, SessionEntry, Whose } from '../document/types';
import { formatDateTime } from '../i18n/dates';
import type { TextTable } from '../i18n/languages';

export interface MarkdownClock {
  /** The moment named in the time line; default now. */
  readonly at?: Date;
  /** The time zone of the time line; default the device's. */
  readonly timeZone?: string;
}

/** A name from one of the table's name maps; a value it does not know is shown as stored. */
function nameIn(names: Readonly<Record<string, string>>, key: string): string {
  return Object.hasOwn(names, key) ? (names[key] as string) : key;
}

function sessionTitle(data: AppData, texts: TextTable, sessionId: string): string {
  const session = data.sessions.find(({ id }) => id === sessionId);
  if (!session) return sessionId;
  const definitions: Readonly<Record<string, { readonly title: string }>> = texts.sessions.definitions;
  return Object.hasOwn(definitions, sessionId) ? (definitions[sessionId] as { title: string }).title : session.title;
}

function noteLines(data: AppData, texts: TextTable, entry: SessionEntry): string[] {
  const { markdown } = texts;
  const lines = [`## ${sessionTitle(data, texts, entry.sessionId)}`, '', `### ${markdown.writing}`, entry.content, ''];
  if (entry.aiReflection) lines.push(`### ${markdown.reflection}`, entry.aiReflection, '');
  const suggestions = entry.suggestedItems ?? [];
  if (suggestions.length > 0) {
    lines.push(`### ${markdown.suggestions}`);
    for (const { category, text } of suggestions) lines.push(`- ${nameIn(texts.categories, category)}: ${text}`);
    lines.push('');
  }
  return lines;
}

function reportLines(texts: TextTable, report: DialogReport): string[] {
  const { markdown } = texts;
  const confidence = (level: string | undefined) => nameIn(texts.confidence, level ?? 'low');
  return [
    `## ${report.title}`,
    '',
    report.summary,
    '',
    `### ${markdown.patterns}`,
    ...report.patterns.map(({ title, confidence: level, hypothesis }) => `- **${title}** (${confidence(level)}): ${hypothesis}`),
    '',
    `### ${markdown.cycles}`,
    ...report.conflictCycles.map(({ title, steps }) => `- **${title}**: ${steps.join(' → ')}`),
    '',
    `### ${markdown.needs}`,
    ...report.needsAndBoundaries.map(
      ({ category, whose, confidence: level, text }) =>
        `- **${nameIn(texts.needCategory, category)} / ${nameIn(texts.whose, sideOf(whose))}** (${confidence(level)}): ${text}`,
    ),
    '',
    `### ${markdown.questions}`,
    ...report.openQuestions.map((question) => `- ${question}`),
  ];
}

/** Older reports may have no side for a need. */
function sideOf(whose: Whose | undefined): Whose {
  return whose ?? 'unclear';
}

/** Blocks separated by a "---" line, or the one line for an empty list. */
function separated(blocks: readonly string[][], empty: string): string[] {
  if (blocks.length === 0) return [empty];
  return blocks.flatMap((block, index) => (index === 0 ? block : ['---', ...block]));
}

/** The Markdown text of the document, its lines joined by line feeds, no line feed at the end. */
export function buildMarkdownExport(data: AppData, texts: TextTable, clock: MarkdownClock = {}): string {
  const { markdown } = texts;
  const time = formatDateTime(texts.locale, clock.at ?? new Date(), clock.timeZone);
  const summary = data.routeSummary ? [`# ${texts.sessions.summaryTitle}`, data.routeSummary.text, ''] : [];
  const items = data.selfMap.items.map(
    ({ category, confidence, text }) =>
      `- **${nameIn(texts.categories, category)}** (${nameIn(texts.confidence, confidence ?? 'low')}): ${text}`,
  );
  return [
    `# ${markdown.title}`,
    '',
    markdown.exportedAt({ time }),
    '',
    `> ${markdown.disclaimer}`,
    '',
    ...summary,
    `# ${markdown.selfMap}`,
    ...(items.length > 0 ? items : [markdown.noSelfMap]),
    '',
    `# ${markdown.sessionNotes}`,
    ...separated(
      data.sessionEntries.map((entry) => noteLines(data, texts, entry)),
      markdown.noSessionNotes,
    ),
    '',
    `# ${markdown.reports}`,
    ...separated(
      data.dialogReports.map((report) => reportLines(texts, report)),
      markdown.noReports,
    ),
    ...dialogsBlock(data, texts),
  ].join('\n');
}

/** Each stored dialog's import report and rhythm; nothing at all for a document without dialogs. */
function dialogsBlock(data: AppData, texts: TextTable): string[] {
  if (data.dialogs.length === 0) return [];
  const blocks = data.dialogs.map((dialog) => dialogInsightLines(dialog, texts, data.settings.anonymizeDialogNames));
  // The last block's closing empty line would end the text with a line break.
  return ['', `# ${texts.insights.markdownTitle}`, ...blocks.flat().slice(0, -1)];
}
