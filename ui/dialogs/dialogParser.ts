// What every import parser offers, and what it returns.

import type { DialogImport } from './records';

export type DialogSourceType = 'telegram_json' | 'whatsapp_txt' | 'plain_text' | 'manual_paste';

export type ParsedDialog = Pick<DialogImport, 'title' | 'sourceType' | 'parsedMessages' | 'participants'>;

export interface DialogParser {
  readonly id: DialogSourceType;
  readonly name: string;
  /** Whether the text looks like this parser's format. */
  canParse(text: string): boolean;
  /** Reads the text; an empty `title` gives the parser's own default title. */
  parse(text: string, title: string): ParsedDialog;
}

/** A failed import; the message is meant for the user as it stands. */
export class DialogImportError extends Error {
  override readonly name = 'DialogImportError';
}

export function titleOr(title: string, fallback: string): string {
  return title === '' ? fallback : title;
}
