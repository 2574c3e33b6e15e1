// Real exports written by others, read as they are (CRLF, LRM, NNBSP and all).
import { describe, expect, it } from 'vitest';
import { DialogImportError } from './dialogParser';
import { detectDialogParser, importDialog } from './importDialog';
import type { DialogImport } from '../document/types';
import { readTestdata } from './testing/testdata';
import { FULL_ACCOUNT_EXPORT_MESSAGE } from './telegramParser';

function importFile(path: string, title = 'result', redact = false): DialogImport {
  return importDialog(readTestdata(path), title, { deleteRawAfterAnalysis: true, redact });
}

/** [sourceLine, display name, timestamp, text] for each message. */
function rows(dialog: DialogImport): [number, string, string | undefined, string][] {
  const names = new Map(dialog.participants.map((participant) => [participant.id, participant.displayName]));
  return dialog.parsedMessages.map((message) => [
    message.sourceLine,
    names.get(message.participantId) ?? '?',
    message.timestamp,
    message.text,
  ]);
}

function displayNames(dialog: DialogImport): string[] {
  return dialog.participants.map((participant) => participant.displayName);
}

const LOREM_TWO_LINES = 'Lorem ipsum dolor sit amet,\nconsectetur adipiscing elit. Duis libero.';

describe('WhatsApp exports', () => {
  it('reads an Android dd/mm/yy chat: joins, system lines, slugged names', () => {
    const dialog = importFile('whatsapp/chat-miner/test_ddmmyy_24hrs.txt');
    expect(dialog.sourceType).toBe('whatsapp_txt');
    expect(dialog.title).toBe('result');
    expect(rows(dialog)).toEqual([
      [1, 'John Doe', '01/01/19 11:25', 'Lorem ipsum dolor sit amet.'],
      // No blank after the colon is still a sender.
      [2, 'John Doe', '20/01/19 11:23', '.'],
      [3, 'Jahn Doe', '30/01/19 20:49', LOREM_TWO_LINES],
      [5, 'John-John Doe', '10/06/20 15:55', 'Lorem ipsum : dolor sit amet.'],
      // "created group" and "You were added" (lines 6, 7) are system lines.
      // "John Doe 🤓" slugs to the id of "John Doe"; "🤓" alone to p_unknown.
      [8, 'John Doe', '10/12/21 10:10', 'Lorem ipsum 🤓'],
      [9, '🤓', '20/12/21 12:10', 'Lorem ipsum 🤓'],
      [10, 'John Doe', '30/12/21 22:01', LOREM_TWO_LINES],
    ]);
    expect(dialog.participants.map((participant) => participant.id)).toEqual([
      'p_john_doe',
      'p_jahn_doe',
      'p_john_john_doe',
      'p_unknown',
    ]);
  });

  it.each([
    ['chat-miner/test_mmddyy_24hrs.txt', '01/20/19 11:23'],
    ['chat-miner/test_bracket-mmddyy_24hrs.txt', '01/20/19 11:23'],
    ['chat-miner/test_mmddyyyy_12hrs.txt', '01/20/2019 11:23 a. m.'],
  ])('reads the same chat in %s', (path, secondTimestamp) => {
    const dialog = importFile(`whatsapp/${path}`);
    expect(dialog.parsedMessages).toHaveLength(7);
    expect(displayNames(dialog)).toEqual(['John Doe', 'Jahn Doe', 'John-John Doe', '🤓']);
    expect(rows(dialog)[1]).toEqual([2, 'John Doe', secondTimestamp, '.']);
  });

  it.each([
    // No comma, "p.m." and "p. m." markers.
    ['chat-miner/test_dateformat2.txt', [1, 'John Doe', '9/24/2019 11:30 p.m.', 'Lorem ipsum dolor sit amet.']],
    // Brackets without comma, seconds and "p.m.", even at an impossible 13:37.
    ['chat-miner/test_dateformat4.txt', [3, 'John-John Doe', '11/10/22 13:37:00 p.m.', 'Lorem ipsum : dolor sit amet.']],
    // Dotted month-first dates in brackets.
    ['chat-miner/test_dateformat5.txt', [1, 'John Doe', '10.21.21 15:21:45', 'Lorem ipsum dolor sit amet.']],
    // No-break space inside "p. m." stays in the timestamp as written.
    ['chat-miner/test_unicode.txt', undefined],
  ])('reads the date variant of %s', (path, firstRow) => {
    const dialog = importFile(`whatsapp/${path}`);
    expect(dialog.sourceType).toBe('whatsapp_txt');
    if (firstRow !== undefined) expect(rows(dialog)).toContainEqual(firstRow);
  });

  it('keeps a no-break space of the time marker in the timestamp', () => {
    const dialog = importFile('whatsapp/chat-miner/test_unicode.txt');
    expect(dialog.parsedMessages.map((message) => message.timestamp).join('|')).toContain('\u00a0');
  });

  it.each([
    // Dates written year first, with dashes, with a dot after the time or in
    // another era are not WhatsApp message lines: such files end as pasted text.
    ['chat-miner/test_yyyymmdd_24hrs.txt', 11],
    ['chat-miner/test_dateformat3.txt', 5],
    ['whats_json-GPL-3.0/nl_android_media.txt', 51],
    ['whats_json-GPL-3.0/en_ios_buddhist-calendar.txt', 28],
    ['whats_json-GPL-3.0/en_ios_japanese-calendar.txt', 28],
  ])('does not read %s as WhatsApp', (path, lineMessages) => {
    const dialog = importFile(`whatsapp/${path}`);
    expect(dialog.sourceType).toBe('manual_paste');
    expect(dialog.parsedMessages).toHaveLength(lineMessages);
    expect(displayNames(dialog)).toEqual(['Unknown']);
  });

  it('reads an iOS export with CRLF, LF-only lines, attachments and a poll', () => {
    const dialog = importFile('whatsapp/pustur-example/ios_de-date_2024_chat.txt');
    expect(dialog.parsedMessages).toHaveLength(44);
    expect(displayNames(dialog)).toEqual(['John', 'Loris', 'Emily']);
    const byLine = new Map(rows(dialog).map((row) => [row[0], row]));
    expect(byLine.get(5)).toEqual([5, 'John', '20.06.19 15:58:53', 'Hey 👋']);
    expect(byLine.get(13)?.[3]).toMatch(/^First up: you can see images/);
    // <attached: …> lines (16, 21, 27, 32) make no message.
    expect([16, 21, 27, 32].filter((line) => byLine.has(line))).toEqual([]);
    expect(byLine.get(24)?.[3]).toBe('Come on...\ndon\'t be so mysterious and show us!');
    expect(byLine.get(48)?.[3]).toBe(
      'POLL:\nWhen can we meet?\nOPTION: Thursday 15 evening (2 votes)\nOPTION: Friday 16 afternoon (1 vote)\n' +
        'OPTION: Friday 16 evening (2 votes)\nOPTION: Saturday 17 afternoon (3 votes)\nOPTION: Saturday 17 evening (3 votes)',
    );
    expect(dialog.parsedMessages.some((message) => message.text.includes('\r'))).toBe(false);
  });

  it('drops the older iOS export\'s system lines that start with a direction mark', () => {
    const dialog = importFile('whatsapp/pustur-example/ios_de-date_2019_chat.txt');
    expect(dialog.parsedMessages).toHaveLength(97);
    expect(rows(dialog)[0]).toEqual([4, 'Loris', '20.06.19 15:58:57', 'Welcome to the chat example']);
  });

  it('joins across an empty line and keeps phone-number senders as names', () => {
    const dialog = importFile('whatsapp/pustur-example/android_short-chat_2018.txt', '', true);
    expect(dialog.title).toBe('WhatsApp dialog');
    expect(rows(dialog)).toEqual([
      [3, 'Sample User', '06/03/2017 00:45', 'This is a test message'],
      [4, 'TestBot', '08/05/2017 01:48', "Hey I'm a test too!"],
      [5, '+410123456789', '09/04/2017 01:50', 'How are you?\nIs everything alright?'],
    ]);
    expect(dialog.redactionCounts).toEqual({});
  });

  it('reads one line per style where the patterns allow, and joins the rest', () => {
    const dialog = importFile('whatsapp/langchain/whatsapp_chat_mixed-formats.txt');
    expect(rows(dialog)).toEqual([
      [1, 'James', '05.05.23 15:48:11', 'Hi here'],
      [2, 'User name', '11/8/21 9:41:32 AM', 'Message 123'],
      // "3:22_AM" is no time: the line continues the message before it.
      [3, 'User 2', '1/23/23 3:19 AM', 'Bye!\n1/23/23, 3:22_AM - User 1: And let me know if anything changes'],
      // A year-first date is no date either.
      [5, '~ User name 2', '1/24/21 12:41:03 PM', 'Of course!\n[2023/5/4, 16:13:23] ~ User 2: See you!'],
      [7, 'User 1', '7/19/22 11:32\u202fPM', 'Hello'],
      [8, 'User 2', '7/20/22 11:32\u202fam', 'Goodbye'],
      [10, 'User 4', '6/29/23 12:16\u202fam', 'This message was deleted'],
    ]);
  });

  it('reads lines that start with a direction mark and drops "image omitted"', () => {
    const dialog = importFile('whatsapp/langchain/whatsapp_chat_ios_12h.txt');
    expect(dialog.parsedMessages.map((message) => message.sourceLine)).toEqual([1, 2, 4, 6, 7, 9, 10, 11, 12]);
    expect(dialog.parsedMessages[0]?.text).toMatch(/^Messages and calls are end-to-end encrypted\./);
  });

  it.each([
    ['en_ios.txt', 13, ['Elon Musk', 'Dmitry S']],
    ['en_ios_media.txt', 14, ['Elon Musk', 'Dmitry S']],
    ['en_android.txt', 32, ['Dmitry S', 'Elon']],
    ['en_android_media.txt', 41, ['Dmitry S', 'Elon']],
    ['ru_android.txt', 32, ['Dmitry S', 'Elon']],
    ['ru_ios.txt', 23, ['Elon Musk', 'Dmitry S']],
    ['de_ios.txt', 23, ['Elon Musk', 'Dmitry S']],
    ['cs_android.txt', 59, ['Dmitry S', 'Elon']],
    ['cs_ios.txt', 23, ['Elon Musk', 'Dmitry S']],
    ['en_android_group_system-messages.txt', 4, ['Dmitry S']],
  ])('reads %s from real phones', (file, count, names) => {
    const dialog = importFile(`whatsapp/whats_json-GPL-3.0/${file}`);
    expect(dialog.sourceType).toBe('whatsapp_txt');
    expect(dialog.parsedMessages).toHaveLength(count);
    expect(displayNames(dialog)).toEqual(names);
    for (const message of dialog.parsedMessages) {
      expect(message.text).not.toMatch(/^(?:<Media omitted>|<Без медиафайлов>|<attached: .+>|(?:image|video|audio|sticker|GIF|document) omitted)$/i);
    }
  });

  it('keeps only the messages around the media placeholders of an iOS export', () => {
    const dialog = importFile('whatsapp/whats_json-GPL-3.0/en_ios_media.txt');
    const byLine = new Map(rows(dialog).map((row) => [row[0], row[3]]));
    expect(byLine.get(2)).toBe('Hello World');
    expect([3, 4, 5, 6, 9, 10, 11, 16, 17].filter((line) => byLine.has(line))).toEqual([]);
    // A caption before the attachment makes it a message; the direction mark is gone.
    expect(byLine.get(14)).toBe('Template.docx <attached: 00000048-Template.docx>');
  });

  it('reads Russian placeholders and keeps a location message', () => {
    const dialog = importFile('whatsapp/whats_json-GPL-3.0/ru_android.txt');
    expect(rows(dialog).slice(0, 2)).toEqual([
      [2, 'Dmitry S', '18.03.2022 14:56', 'Hello'],
      [8, 'Dmitry S', '18.03.2022 15:13', 'местоположение: https://maps.google.com/?q=51.50214569326172,-0.12739796972656'],
    ]);
  });

  it('redacts links and coordinates in messages but never the sender names', () => {
    const dialog = importFile('whatsapp/whats_json-GPL-3.0/ru_android.txt', 'x', true);
    expect(dialog.parsedMessages[1]?.text).toBe('местоположение: [link]');
    expect(dialog.redactionCounts?.link).toBeGreaterThan(0);
    const group = importFile('whatsapp/chat-miner/test_dateformat1.txt', 'x', true);
    expect(displayNames(group)).toContain('+12 345 578');
  });

  it('reads the hand-made mix as far as its lines are message lines', () => {
    const dialog = importFile('whatsapp/rb-parser/sample.txt');
    expect(dialog.sourceType).toBe('whatsapp_txt');
    expect(displayNames(dialog)).toEqual(['John Doe', 'Jane Smith', 'Alice', 'Bob']);
  });
});

describe('Telegram exports', () => {
  it('reads a saved-messages chat: text arrays, empty texts, service entries', () => {
    const dialog = importFile('telegram/innerdvations/saved.json');
    expect(dialog.sourceType).toBe('telegram_json');
    // No chat name in the export: the default title replaces "result".
    expect(dialog.title).toBe('Telegram dialog');
    expect(displayNames(dialog)).toEqual(['Ben', 'test']);
    expect(dialog.parsedMessages).toHaveLength(14);
    expect(rows(dialog)[2]).toEqual([
      176169,
      'Ben',
      '2020-08-04 10:49',
      'Learning SQL by solving an SQL murder mystery\nhttp://mystery.knightlab.com/',
    ]);
    // A text that looks like a WhatsApp line stays one Telegram message.
    expect(rows(dialog)).toContainEqual([210743, 'Ben', '2020-09-25 15:35', 'Ben, [1/1/70, 1:00 AM]\nMessage copied and pasted.']);
    // Ids restart after a migration; they are taken as they are.
    expect(dialog.parsedMessages.at(-1)?.sourceLine).toBe(8);
  });

  it('keeps the title of the title field for a pasted export', () => {
    expect(importFile('telegram/langchain/result.json', 'Our chat').title).toBe('Our chat');
  });

  it.each([
    ['innerdvations/public_supergroup.json', 'test', [[-999678449, 'Ben', '2021-03-18 15:20', 'asdsf']]],
    ['innerdvations/personal.json', 'otherperson', []],
    [
      'langchain/result.json',
      'Jimmeny',
      [
        [1, 'Jimmeny Marvelton', '2023-08-23 13:11', 'i refuse to converse with you'],
        [2, 'Batman & Robin', '2023-08-23 13:13', 'Hi nemesis'],
        [3, 'Jimmeny Marvelton', '2023-08-23 13:15', 'we meet again'],
        [4, 'Jimmeny Marvelton', '2023-08-23 13:15', 'you will not trick me this time'],
      ],
    ],
    // No ids and no dates: positions and no timestamp; entities joined as written.
    [
      'chat-miner/test_single_export.json',
      'Telegram dialog',
      [
        [1, 'Author 1', undefined, 'Minimal Message'],
        [2, 'Author 2', undefined, 'Link:https://telegram.org/'],
      ],
    ],
  ])('reads %s', (path, title, expected) => {
    const dialog = importFile(`telegram/${path}`);
    expect(dialog.title).toBe(title);
    expect(rows(dialog)).toEqual(expected);
  });

  it('keeps a mis-decoded chat name as it is', () => {
    expect(importFile('telegram/langchain/telegram.json').title).toBe('Grace ðŸ§¤');
  });

  it('reads an export with schema violations without failing', () => {
    const dialog = importFile('telegram/innerdvations/error-unexpected.json');
    const byLine = new Map(rows(dialog).map((row) => [row[0], row[3]]));
    expect(byLine.has(176169)).toBe(false); // text given as an object
    expect(byLine.get(173429)).toMatch(/^123456/); // the wrong-type entry is skipped, its duplicate id read
    expect(byLine.get(8)).toBe('Ben, [1/1/70, 1:00 AM]\nMessage copied and pasted.'); // no id: position 8
  });

  it('reads invalid JSON as pasted text', () => {
    const text = readTestdata('telegram/innerdvations/error.json');
    expect(detectDialogParser(text).id).toBe('manual_paste');
    expect(importDialog(text, '', { deleteRawAfterAnalysis: true, redact: true }).title).toBe('Pasted dialog');
  });

  it('refuses a full-account export with its message', () => {
    expect(() => importFile('telegram/chat-miner/test_batch_export.json')).toThrow(
      new DialogImportError(FULL_ACCOUNT_EXPORT_MESSAGE, { kind: 'telegram_account', chats: ['Chatname'] }),
    );
  });
});
