// What every import parser offers, and what it returns.

import type { DialogImport, DialogSourceType, ParsedMessage } from '../document/types';

export type ParsedDialog = Pick<DialogImport, 'title' | 'sourceType' | 'parsedMessages' | 'participants'>;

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

/** A failed import; the message is meant for the user as it stands. */
export class DialogImportError extends Error {
  override readonly name = 'DialogImportError';
}

export function titleOr(title: string, fallback: string): string {
  return title === '' ? fallback : title;
}
