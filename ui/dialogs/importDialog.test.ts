import { describe, expect, it } from 'vitest';
import { DialogImportError } from './dialogParser';
import { detectDialogParser, importDialog } from './importDialog';
import { forEachLine } from './lines';
import { defaultAnonymizedName, ensureParticipant, participantIdFor } from './participants';
import type { DialogImport, Participant } from '../document/types';
import { FULL_ACCOUNT_EXPORT_MESSAGE, NO_MESSAGES_LIST_MESSAGE, telegramParser } from './telegramParser';

const KEEP_ALL = { deleteRawAfterAnalysis: false, redact: false };

function read(text: string, title = ''): DialogImport {
  return importDialog(text, title, KEEP_ALL);
}

/** [participant display name, text, sourceLine, timestamp] per message. */
function messages(dialog: DialogImport): [string, string, number, string | undefined][] {
  const names = new Map(dialog.participants.map((participant) => [participant.id, participant.displayName]));
  return dialog.parsedMessages.map((message) => [
    names.get(message.participantId) ?? '?',
    message.text,
    message.sourceLine,
    message.timestamp,
  ]);
}

describe('lines', () => {
  it('end at a line feed or CR LF, never at a lone CR', () => {
    const lines: [number, string][] = [];
    forEachLine('a\r\nb\nc\rd\r\n\r\ne\r', (line, lineNumber) => lines.push([lineNumber, line]));
    expect(lines).toEqual([
      [1, 'a'],
      [2, 'b'],
      [3, 'c\rd'],
      [4, ''],
      [5, 'e\r'],
    ]);
  });
});

describe('participants', () => {
  it.each([
    ['Anna K.', 'p_anna_k'],
    ['Мария', 'p_мария'],
    ['!!!', 'p_unknown'],
    ['', 'p_unknown'],
    ['  ÄNNE--Ölund 2 ', 'p_änne_ölund_2'],
    ['a'.repeat(60), `p_${'a'.repeat(48)}`],
    // The cut comes after the edges are cleaned, so an id may end with "_".
    [`${'a'.repeat(47)} b`, `p_${'a'.repeat(47)}_`],
  ])('participantIdFor(%j) is %j', (name, id) => {
    expect(participantIdFor(name)).toBe(id);
  });

  it.each([
    [0, 'Person A'],
    [25, 'Person Z'],
    [26, 'Person 27'],
    [27, 'Person 28'],
  ])('defaultAnonymizedName(%i) is %j', (position, name) => {
    expect(defaultAnonymizedName(position)).toBe(name);
  });

  it('ensureParticipant keeps the first spelling and numbers by position', () => {
    const list: Participant[] = [];
    const anna = ensureParticipant(list, ' Anna ');
    expect(ensureParticipant(list, 'anna')).toBe(anna);
    ensureParticipant(list, '...');
    expect(list).toEqual([
      { id: 'p_anna', displayName: 'Anna', anonymizedName: 'Person A' },
      { id: 'p_unknown', displayName: '...', anonymizedName: 'Person B' },
    ]);
    expect(ensureParticipant([], '   ').displayName).toBe('Unknown');
  });
});

describe('plain text and pasted text', () => {
  it('joins lines without a name to the message before them', () => {
    const dialog = read('Anna: hi\nare you there?\n\nBen: yes');
    expect(dialog.sourceType).toBe('plain_text');
    expect(dialog.title).toBe('Plain text dialog');
    expect(messages(dialog)).toEqual([
      ['Anna', 'hi\nare you there?', 1, undefined],
      ['Ben', 'yes', 4, undefined],
    ]);
  });

  it.each([
    ['no white space after the colon', 'Anna:hi'],
    ['a 41-character name', `${'n'.repeat(41)}: hi`],
    ['nothing after the blank', 'Anna: '],
  ])('finds no name line with %s', (_case, line) => {
    expect(detectDialogParser(line).id).toBe('manual_paste');
  });

  it('makes one message of "Unknown" per non-blank line of a text without names', () => {
    const dialog = read('first line\r\n\r\n  second line  \nthird', 'Notes');
    expect(dialog.sourceType).toBe('manual_paste');
    expect(dialog.title).toBe('Notes');
    expect(messages(dialog)).toEqual([
      ['Unknown', 'first line', 1, undefined],
      ['Unknown', 'second line', 3, undefined],
      ['Unknown', 'third', 4, undefined],
    ]);
  });

  it('reads any name-like prefix as a participant and merges names by slug', () => {
    const dialog = read('intro\nAnna: a\nNote: bring the keys\nanna: b\n!!!: not a name line\n...: c\nUnknown: d');
    expect(dialog.participants.map((participant) => [participant.id, participant.displayName])).toEqual([
      ['p_unknown', 'Unknown'],
      ['p_anna', 'Anna'],
      ['p_note', 'Note'],
    ]);
    expect(messages(dialog).map(([name, text]) => `${name}>${text}`)).toEqual([
      'Unknown>intro',
      'Anna>a',
      'Note>bring the keys',
      'Anna>b\n!!!: not a name line',
      'Unknown>c',
      'Unknown>d',
    ]);
  });

  it('joins every line before the first name line into one message of "Unknown"', () => {
    expect(messages(read('chat from yesterday\nexported by me\nAnna: hi'))).toEqual([
      ['Unknown', 'chat from yesterday\nexported by me', 1, undefined],
      ['Anna', 'hi', 3, undefined],
    ]);
  });

  it('gives the 27th participant "Person 27"', () => {
    const text = Array.from({ length: 27 }, (_, i) => `Name${i}: hello`).join('\n');
    expect(read(text).participants.map((participant) => participant.anonymizedName).slice(24)).toEqual([
      'Person Y',
      'Person Z',
      'Person 27',
    ]);
  });
});

describe('WhatsApp text', () => {
  it.each([
    ['15.01.23, 14:30 - Anna: Hallo', 'Anna', 'Hallo', '15.01.23 14:30'],
    ['15.01.23, 14:30 – Anna: en dash', 'Anna', 'en dash', '15.01.23 14:30'],
    ['[1/15/23, 2:30:05 PM] Ben: ok', 'Ben', 'ok', '1/15/23 2:30:05 PM'],
    ['[15/01/2023 14:30] Ben:no blank', 'Ben', 'no blank', '15/01/2023 14:30'],
    ['\u200e[1/15/23, 2:30\u202fp.m.] \u200eBen: marks', 'Ben', 'marks', '1/15/23 2:30\u202fp.m.'],
    ['1/15/23, 2:30 PM - Ben: a: b', 'Ben', 'a: b', '1/15/23 2:30 PM'],
  ])('reads %j', (line, name, text, timestamp) => {
    expect(messages(read(line))).toEqual([[name, text, 1, timestamp]]);
    expect(read(line).title).toBe('WhatsApp dialog');
  });

  it.each([
    ['a year-first date', '2023-01-15, 14:30 - Anna: hi'],
    ['no blank before the dash', '15.01.23, 14:30- Anna: hi'],
    ['a bracket without its blank', '[15.01.23, 14:30]Anna: hi'],
  ])('does not take a line with %s', (_case, line) => {
    expect(detectDialogParser(line).id).not.toBe('whatsapp_txt');
  });

  it('drops system lines and the lines that follow them until the next message', () => {
    const dialog = read(
      [
        '15.01.23, 14:30 - Anna: first',
        'more of first',
        '15.01.23, 14:31 - Anna left',
        'dropped',
        `15.01.23, 14:32 - ${'x'.repeat(61)}: too long a sender is a system line`,
        'dropped too',
        '15.01.23, 14:33 - Ben: second',
        '  \u200econtinued  ',
      ].join('\r\n'),
    );
    expect(messages(dialog)).toEqual([
      ['Anna', 'first\nmore of first', 1, '15.01.23 14:30'],
      // Continuation lines keep their direction marks.
      ['Ben', 'second\n\u200econtinued', 7, '15.01.23 14:33'],
    ]);
  });

  it.each(['<Media omitted>', 'image omitted', 'GIF OMITTED', '\u200e<attached: 00000012-PHOTO.jpg>', '<Без медиафайлов>', '   '])(
    'makes no message of %j and adds following lines to the last kept message',
    (placeholder) => {
      const dialog = read(`1/1/24, 10:00 - Anna: kept\n1/1/24, 10:01 - Ben: ${placeholder}\ncaption`);
      expect(messages(dialog)).toEqual([['Anna', 'kept\ncaption', 1, '1/1/24 10:00']]);
      expect(dialog.participants.map((participant) => participant.displayName)).toEqual(['Anna']);
    },
  );

  it('needs a message line among the first 60 lines', () => {
    const late = `${'filler\n'.repeat(60)}1/1/24, 10:00 - Anna: late`;
    expect(detectDialogParser(late).id).toBe('manual_paste');
    expect(detectDialogParser(late.slice('filler\n'.length)).id).toBe('whatsapp_txt');
  });
});

describe('Telegram JSON', () => {
  const chat = (messagesJson: unknown[], extra: Record<string, unknown> = {}) =>
    JSON.stringify({ name: 'Chat name', messages: messagesJson, ...extra });

  it('reads texts, entity arrays, senders, dates and ids', () => {
    const dialog = read(
      chat([
        { id: 10, type: 'message', from: ' Anna ', date: '2024-03-02T18:04:11', text: 'hello' },
        { id: 11, type: 'message', from: 'Ben', date: '2024-03-02T18:05:00', text: ['See', ' ', { type: 'bold', text: 'you' }, '!'] },
        { id: 12, type: 'service', from: 'Anna', text: 'pinned' },
        { id: 13, type: 'message', from: 'Anna', text: '   ' },
        { type: 'message', from: null, date: '', text: [{ type: 'link' }, { type: 'x', text: null }, 'gone'] },
        { id: null, type: 'message', text: 'no sender', date: '2024' },
      ]),
      'result',
    );
    expect(dialog.title).toBe('Chat name');
    expect(messages(dialog)).toEqual([
      ['Anna', 'hello', 10, '2024-03-02 18:04'],
      ['Ben', 'See you!', 11, '2024-03-02 18:05'],
      ['Deleted account', 'gone', 5, undefined],
      ['Deleted account', 'no sender', 6, '2024'],
    ]);
  });

  it.each([
    ['an empty title', '', 'Chat name'],
    ['the upload name', 'result', 'Chat name'],
    ['a typed title', 'Mine', 'Mine'],
  ])('titles a chat with %s', (_case, title, expected) => {
    expect(read(chat([]), title).title).toBe(expected);
  });

  it('falls back to "Telegram dialog" without a chat name', () => {
    expect(read(JSON.stringify({ messages: [] }), 'result').title).toBe('Telegram dialog');
    expect(read(JSON.stringify({ name: '', messages: [] })).title).toBe('Telegram dialog');
  });

  it('reads unknown text shapes as no text, without failing', () => {
    const dialog = read(
      chat([
        { type: 'message', from: 'A', text: { rich_message: true } },
        { type: 'message', from: 'A', text: 42 },
        { type: 'message', from: 'A', text: [null, 7, ['nested'], { text: { deep: 1 } }, 'ok'] },
        null,
        'message',
        { type: 'message', from: 42, id: 'seven', date: 5, text: 'odd fields' },
      ]),
    );
    expect(messages(dialog)).toEqual([
      ['A', 'ok', 3, undefined],
      ['Deleted account', 'odd fields', 6, undefined],
    ]);
  });

  it('fails for a full-account export and, when asked directly, for a text without messages', () => {
    expect(() => read(JSON.stringify({ about: 'x', chats: { list: [] } }))).toThrow(
      new DialogImportError(FULL_ACCOUNT_EXPORT_MESSAGE, { kind: 'telegram_account', chats: [] }),
    );
    expect(() => telegramParser.parse('{"messages": {}}', '')).toThrow(new DialogImportError(NO_MESSAGES_LIST_MESSAGE));
    expect(() => telegramParser.parse('Anna: hi', '')).toThrow(NO_MESSAGES_LIST_MESSAGE);
  });

  it.each([
    ['invalid JSON', '{"messages": [}\nAnna: hi', 'plain_text'],
    ['a JSON array', '[{"messages": []}]', 'manual_paste'],
    ['messages that are no list', '{"messages": 1, "chats": []}', 'manual_paste'],
  ])('sends %s on to the text parsers', (_case, text, parser) => {
    expect(detectDialogParser(text).id).toBe(parser);
  });
});

describe('importDialog', () => {
  const text = 'Anna: call +49 151 2345678\nBen: mail ben@example.org';

  it('builds the record in key order with raw text and counts as asked', () => {
    const dialog = importDialog(text, 'Title', { deleteRawAfterAnalysis: false, redact: true });
    expect(Object.keys(dialog)).toEqual([
      'id',
      'title',
      'sourceType',
      'parsedMessages',
      'participants',
      'rawText',
      'redactionCounts',
      'createdAt',
      'updatedAt',
      'deleteRawAfterAnalysis',
      'importReport',
    ]);
    expect(dialog.id).toMatch(/^dialog_[0-9a-f-]{36}$/);
    expect(dialog.parsedMessages[0]?.id).toMatch(/^msg_[0-9a-f-]{36}$/);
    expect(dialog.parsedMessages.map((message) => message.text)).toEqual(['call [phone]', 'mail [email]']);
    // First seen in the dialog first: phone before e-mail.
    expect(Object.entries(dialog.redactionCounts ?? {})).toEqual([
      ['phone', 1],
      ['email', 1],
    ]);
    expect(dialog.rawText).toBe('Anna: call [phone]\nBen: mail [email]');
    expect(dialog.createdAt).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    expect(dialog.updatedAt).toBe(dialog.createdAt);
    expect(dialog.deleteRawAfterAnalysis).toBe(false);
  });

  it.each([
    [{ deleteRawAfterAnalysis: true, redact: true }, undefined, {}],
    [{ deleteRawAfterAnalysis: false, redact: false }, 'Anna: hi, see x.org', undefined],
    [{ deleteRawAfterAnalysis: true, redact: false }, undefined, undefined],
  ])('with %j keeps raw text %j and counts %j', (options, rawText, counts) => {
    const dialog = importDialog('Anna: hi, see x.org', '', options);
    expect(dialog.rawText).toBe(rawText);
    expect(dialog.redactionCounts).toEqual(counts);
    expect('rawText' in dialog).toBe(rawText !== undefined);
    expect('redactionCounts' in dialog).toBe(counts !== undefined);
  });

  it('redacts the raw text as plain text, whatever its format', () => {
    const dialog = importDialog('[15/01/2023, 10:00] Anna: hi', '', { deleteRawAfterAnalysis: false, redact: true });
    expect(dialog.rawText).toBe('[[phone], 10:00] Anna: hi');
    expect(dialog.parsedMessages[0]?.timestamp).toBe('15/01/2023 10:00');
    expect(dialog.redactionCounts).toEqual({});
  });

  it('returns empty lists for an input without messages', () => {
    for (const input of ['', '   \n\n', '15.01.23, 14:30 - Anna: <Media omitted>', '{"messages": []}']) {
      const dialog = read(input);
      expect([dialog.parsedMessages, dialog.participants]).toEqual([[], []]);
    }
  });
});
