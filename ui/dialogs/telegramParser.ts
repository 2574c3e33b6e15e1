// Telegram Desktop's JSON export of a single chat ("result.json"). A
// full-account export is recognised so that the user can be told to export
// one chat instead.

import { DialogImportError, type DialogParser, type MessageDraft, type ParsedDialog } from './dialogParser';
import { LineTally } from './importTally';
import { ParticipantRoster } from './participants';
import { idMaker } from '../document/ids';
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
  | { shape: 'full-account'; root: JsonObject }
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
  if (Object.hasOwn(root, 'chats') && !Object.hasOwn(root, 'messages')) return { shape: 'full-account', root };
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

/** Members by which a message without text still stands for something sent. */
const MEDIA_MEMBERS = ['media_type', 'photo', 'file', 'poll', 'sticker_emoji', 'location_information', 'contact_information'];

/** A message list entry as the import report shows it when it cannot be read. */
function entryExcerpt(entry: unknown): string {
  return JSON.stringify(entry);
}

function readMessages(messages: unknown[], roster: ParticipantRoster, tally: LineTally): MessageDraft[] {
  const parsed: MessageDraft[] = [];
  const nextId = idMaker('msg');
  messages.forEach((entry, position) => {
    tally.lines++;
    if (!isJsonObject(entry) || (entry.type !== 'message' && entry.type !== 'service')) {
      tally.unread(position + 1, entryExcerpt(entry));
      return;
    }
    if (entry.type === 'service') {
      tally.systemLines++;
      return;
    }
    const body = messageText(entry.text).trim();
    if (body === '') {
      if (MEDIA_MEMBERS.some((member) => Object.hasOwn(entry, member))) tally.mediaMarkers++;
      else tally.emptyMessages++;
      return;
    }
    tally.messages++;
    const sender = text(entry.from)?.trim() ?? '';
    const message: MessageDraft = {
      id: nextId(),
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

/** The names of the chats in a whole account's export ("chats": {"list": [...]}). */
export function accountChatNames(root: JsonObject): string[] {
  const chats = root.chats;
  const list = isJsonObject(chats) && Array.isArray(chats.list) ? (chats.list as unknown[]) : [];
  return list.map((chat) => (isJsonObject(chat) ? (text(chat.name) ?? '') : '')).map((name) => name.trim());
}

function chooseTitle(title: string, root: JsonObject): string {
  if (title !== '' && title !== EXPORT_FILE_TITLE) return title;
  const chatName = text(root.name);
  return chatName === undefined || chatName === '' ? DEFAULT_TITLE : chatName;
}

function parseTelegram(text: string, title: string): ParsedDialog {
  const read = readExport(text);
  if (read.shape === 'full-account') {
    throw new DialogImportError(FULL_ACCOUNT_EXPORT_MESSAGE, { kind: 'telegram_account', chats: accountChatNames(read.root) });
  }
  if (read.shape === 'other') throw new DialogImportError(NO_MESSAGES_LIST_MESSAGE);
  const roster = new ParticipantRoster();
  const tally = new LineTally();
  const parsedMessages = readMessages(read.messages, roster, tally);
  return {
    title: chooseTitle(title, read.root),
    sourceType: 'telegram_json',
    parsedMessages,
    participants: roster.participants,
    report: tally.report('telegram_json', { dateOrder: 'year_first', dateOrderBasis: 'fixed', clock: '24h' }),
  };
}

export const telegramParser: DialogParser = {
  id: 'telegram_json',
  name: 'Telegram JSON export',
  canParse: (text) => readExport(text).shape !== 'other',
  parse: parseTelegram,
};
