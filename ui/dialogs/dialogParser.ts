// What every import parser offers, and what it returns.

import type { DialogImport, DialogSourceType, ParsedMessage } from '../document/types';
import type { ParseReport } from './importTally';

export type ParsedDialog = Pick<DialogImport, 'title' | 'sourceType' | 'parsedMessages' | 'participants'> & {
  /** What the parser read and left. */
  readonly report: ParseReport;
};

/** A message while its parser may still add continuation lines to it. */
export type MessageDraft = { -readonly [Key in keyof ParsedMessage]: ParsedMessage[Key] };

export interface DialogParser {
  readonly id: DialogSourceType;
  readonly name: string;
  /** Whether the text looks like this parser's format. */
  canParse(text: string): boolean;
  /** Reads the text; an empty `title` gives the parser's own default title. */
  parse(text: string, title: string): ParsedDialog;
}

/**
 * Why an import found nothing to read, beyond its English message: a
 * Telegram export in HTML form, or a whole account's export with its chats.
 */
export type ImportRefusal = { readonly kind: 'telegram_html' } | { readonly kind: 'telegram_account'; readonly chats: readonly string[] };

/** A failed import; the message is meant for the user as it stands. */
export class DialogImportError extends Error {
  override readonly name = 'DialogImportError';

  constructor(
    message: string,
    readonly refusal?: ImportRefusal,
  ) {
    super(message);
  }
}

export function titleOr(title: string, fallback: string): string {
  return title === '' ? fallback : title;
}
