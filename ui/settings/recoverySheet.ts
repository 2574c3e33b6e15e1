// The recovery code as the user keeps it: on a printed sheet or in a text
// file, with a short explanation of what it opens.

import type { TextTable } from '../i18n/languages';

export interface RecoverySheet {
  readonly title: string;
  readonly code: string;
  readonly text: string;
  readonly date: string;
}

export function recoverySheet(texts: TextTable, code: string, date: string): RecoverySheet {
  const t = texts.recovery;
  return { title: t.sheetTitle, code, text: t.sheetText, date: t.sheetDate({ date }) };
}

/** The sheet as a plain text file. */
export function recoverySheetText(sheet: RecoverySheet): string {
  return `${sheet.title}\n\n${sheet.code}\n\n${sheet.text}\n\n${sheet.date}\n`;
}
