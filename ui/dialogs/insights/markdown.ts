// The readable export's part for each dialog: the import report's short
// form and the rhythm figures as a table, no pictures.

import type { DialogImport } from '../../document/types';
import type { TextTable } from '../../i18n/languages';
import { countRows, reportLines } from './importSummary';
import { cachedRhythmFigures } from './rhythm';
import { namesOf, participantColumns, participantRows, untimedRows } from './rhythmView';

/** A table cell: a bar would end the cell and a line break the row. */
function cell(text: string): string {
  return text.replace(/\|/g, '\\|').replace(/[\r\n]+/g, ' ');
}

function tableLines(columns: readonly string[], rows: readonly (readonly string[])[]): string[] {
  const line = (cells: readonly string[]) => `| ${cells.map(cell).join(' | ')} |`;
  return [line(columns), `|${columns.map((_, index) => (index === 0 ? '---' : '---:')).join('|')}|`, ...rows.map(line)];
}

export function dialogInsightLines(dialog: DialogImport, texts: TextTable, anonymize: boolean): string[] {
  const s = texts.insights;
  const lines = [`## ${dialog.title}`, ''];
  const report = dialog.importReport;
  if (report !== undefined) {
    lines.push(`### ${s.markdownReport}`);
    for (const line of reportLines(report, texts)) lines.push(`- ${line}`);
    lines.push(`- ${countRows(report, texts).map((row) => `${row.label}: ${row.value}`).join(' · ')}`, '');
  }
  if (dialog.parsedMessages.length > 0) {
    const figures = cachedRhythmFigures(dialog);
    const timed = figures.untimed === undefined;
    const rows = participantRows(figures, namesOf(dialog, anonymize, texts), texts);
    lines.push(`### ${s.markdownRhythm}`);
    if (!timed) lines.push(figures.untimed === 'undecided' ? s.undecidedTimes : s.noTimes, '');
    lines.push(...tableLines(participantColumns(texts, timed), timed ? rows : untimedRows(rows)), '');
  }
  return lines;
}
