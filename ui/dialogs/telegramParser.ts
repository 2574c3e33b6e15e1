// Telegram Desktop's JSON export of a single chat ("result.json"). A
// full-account export is recognised so that the user can be told to export
// one chat instead.

import { DialogImportError, type DialogParser, type MessageDraft, type ParsedDialog } from './dialogParser';
import { ParticipantRoster } from './participants';
import { makeId } from '../document/ids';
import { isJsonObject, type JsonObject } from '../document/json';

export const FULL_ACCOUNT_EXPORT_MESSAGE =
  'This looks like a full Telegram account export. Please export a single chat (Chat → ⋮ → Export chat history → JSON).';
export const NO_MESSAGES_LIST_MESSAGE = 'Could not read this Telegram export: no messages list found.';

const DELETED_ACCOUNT = 'Deleted account';
const DEFAULT_TITLE = 'Telegram dialog';
/** The file name Telegram gives every export; the chat's own name says more. */
const EXPORT_FILE_TITLE = 'result';

type TelegramExport =
  | { shape: 'single-chat'; root: JsonObject; messages: unknown[] }
  | { shape: 'full-account' }
  | { shape: 'other' };

/** Malformed JSON is no error here: such texts go on to the text parsers. */
function readExport(text: string): TelegramExport {
  const trimmed = text.trim();
  if (!trimmed.startsWith('{')) return { shape: 'other' };
  let root: unknown;
  try {
    root = JSON.parse(trimmed);
  } catch {
    return { shape: 'other' };
  }
  if (!isJsonObject(root)) return { shape: 'other' };
  const messages = Object.hasOwn(root, 'messages') ? root.messages : undefined;
  if (Array.isArray(messages)) return { shape: 'single-chat', root, messages };
  if (Object.hasOwn(root, 'chats') && !Object.hasOwn(root, 'messages')) return { shape: 'full-account' };
  return { shape: 'other' };
}

function text(value: unknown): string | undefined {
  return typeof value === 'string' ? value : undefined;
}

/**
 * A message's text: a plain text, or an array of plain texts and entity
 * objects (bold, link, mention, …) whose own `text` is taken. Values of any
 * other shape contribute nothing.
 */
function messageText(value: unknown): string {
  if (typeof value === 'string') return value;
  if (!Array.isArray(value)) return '';
  let joined = '';
  for (const part of value) {
    if (typeof part === 'string') joined += part;
    else if (isJsonObject(part)) joined += text(part.text) ?? '';
  }
  return joined;
}

/** "2024-03-02T18:04:11" gives "2024-03-02 18:04". */
function messageTimestamp(date: unknown): string | undefined {
  const written = text(date);
  if (written === undefined || written === '') return undefined;
  return written.replace('T', ' ').slice(0, 16);
}

function readMessages(messages: unknown[], roster: ParticipantRoster): MessageDraft[] {
  const parsed: MessageDraft[] = [];
  messages.forEach((entry, position) => {
    if (!isJsonObject(entry) || entry.type !== 'message') return;
    const body = messageText(entry.text).trim();
    if (body === '') return;
    const sender = text(entry.from)?.trim() ?? '';
    const message: MessageDraft = {
      id: makeId('msg'),
      participantId: roster.ensure(sender === '' ? DELETED_ACCOUNT : sender).id,
      text: body,
      sourceLine: typeof entry.id === 'number' && Number.isFinite(entry.id) ? entry.id : position + 1,
    };
    const timestamp = messageTimestamp(entry.date);
    if (timestamp !== undefined) message.timestamp = timestamp;
    parsed.push(message);
  });
  return parsed;
}

function chooseTitle(title: string, root: JsonObject): string {
  if (title !== '' && title !== EXPORT_FILE_TITLE) return title;
  const chatName = text(root.name);
  return chatName === undefined || chatName === '' ? DEFAULT_TITLE : chatName;
}

function parseTelegram(text: string, title: string): ParsedDialog {
  const read = readExport(text);
  if (read.shape === 'full-account') throw new DialogImportError(FULL_ACCOUNT_EXPORT_MESSAGE);
  if (read.shape === 'other') throw new DialogImportError(NO_MESSAGES_LIST_MESSAGE);
  const roster = new ParticipantRoster();
  const parsedMessages = readMessages(read.messages, roster);
  return {
    title: chooseTitle(title, read.root),
    sourceType: 'telegram_json',
    parsedMessages,
    participants: roster.participants,
  };
}

export const telegramParser: DialogParser = {
  id: 'telegram_json',
  name: 'Telegram JSON export',
  canParse: (text) => readExport(text).shape !== 'other',
  parse: parseTelegram,
};
