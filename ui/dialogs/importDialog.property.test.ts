import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { DialogImportError } from './dialogParser';
import { importDialog } from './importDialog';
import { mergeRedactionCounts, redactContactData } from './redact';
import { FULL_ACCOUNT_EXPORT_MESSAGE, NO_MESSAGES_LIST_MESSAGE } from './telegramParser';

const REDACT_AND_KEEP = { deleteRawAfterAnalysis: false, redact: true };
const OPTIONS = [REDACT_AND_KEEP, { deleteRawAfterAnalysis: true, redact: false }];

const LINE_PIECES = [
  '15.01.23, 14:30 - ', '[1/15/23, 2:30:05\u202fPM] ', '\u200e', 'Anna', 'Бен', ': ', ':', ' ', '\r\n', '\n', '\r',
  '<Media omitted>', 'image omitted', 'left', '{', '}', '"messages"', '"chats"', '[', ']', '0151 2345678', 'a@b.de',
];
const exportLike = fc.array(fc.constantFrom(...LINE_PIECES), { maxLength: 60 }).map((pieces) => pieces.join(''));

const telegramLike = fc
  .record({
    name: fc.option(fc.oneof(fc.string(), fc.integer()), { nil: undefined }),
    messages: fc.array(
      fc.oneof(
        fc.record(
          {
            id: fc.oneof(fc.integer(), fc.constant(null), fc.string()),
            type: fc.constantFrom('message', 'service', 'x'),
            from: fc.oneof(fc.string(), fc.constant(null), fc.integer()),
            date: fc.oneof(fc.string(), fc.constant('2024-03-02T18:04:11')),
            text: fc.oneof(fc.string(), fc.jsonValue(), fc.array(fc.oneof(fc.string(), fc.jsonValue()))),
          },
          { requiredKeys: [] },
        ),
        fc.jsonValue(),
      ),
    ),
  })
  .map((chat) => JSON.stringify(chat));

describe('importDialog on any text', () => {
  it('returns a record or fails only with the two Telegram messages', () => {
    const anyText = fc.oneof(exportLike, telegramLike, fc.string({ unit: 'binary', maxLength: 300 }), fc.json());
    fc.assert(
      fc.property(anyText, fc.constantFrom(...OPTIONS), (text, options) => {
        try {
          const dialog = importDialog(text, '', options);
          const ids = new Set(dialog.participants.map((participant) => participant.id));
          for (const message of dialog.parsedMessages) {
            expect(message.text.trim()).not.toBe('');
            expect(ids.has(message.participantId)).toBe(true);
          }
        } catch (error) {
          expect(error).toBeInstanceOf(DialogImportError);
          expect([FULL_ACCOUNT_EXPORT_MESSAGE, NO_MESSAGES_LIST_MESSAGE]).toContain((error as Error).message);
        }
      }),
      { numRuns: 1500 },
    );
  });

  it('redacts a dialog as redacting each message in turn would', () => {
    const CONTACT_PIECES = [
      ...LINE_PIECES, 'Anna: ', 'Ben: ', 'www.x.de', 'DE89 3704 0044 0532 0130 00', 'Hauptstraße 12a', '221 Baker Street',
      'ул. Ленина, д. 5', '+49 (151) 234-5678', ' 1 000 000', 'http://a.b/c@d.ef', 'ring 5', ' St', 'шоссе', '7',
    ];
    const dialogText = fc.array(fc.constantFrom(...CONTACT_PIECES), { maxLength: 80 }).map((pieces) => pieces.join(''));
    fc.assert(
      fc.property(dialogText, (text) => {
        const plain = importDialog(text, '', { deleteRawAfterAnalysis: true, redact: false });
        const redacted = importDialog(text, '', { deleteRawAfterAnalysis: true, redact: true });
        let counts = {};
        const expectedTexts = plain.parsedMessages.map((message) => {
          const result = redactContactData(message.text);
          counts = mergeRedactionCounts(counts, result.counts);
          return result.text;
        });
        expect(redacted.parsedMessages.map((message) => message.text)).toEqual(expectedTexts);
        expect(Object.entries(redacted.redactionCounts ?? {})).toEqual(Object.entries(counts));
      }),
      { numRuns: 1500 },
    );
  });

  it('reads a long line of digits, blanks and hyphens in linear time', () => {
    // Quadratic backtracking over such a line would take minutes; a linear
    // scan takes milliseconds.
    const line = '15.01.23, 14:30 - Anna: ' + '12 -3'.repeat(200_000) + 'x@y';
    const dialog = importDialog(`${line}\n${'7'.repeat(1_000_000)}a@b Street`, '', REDACT_AND_KEEP);
    expect(dialog.parsedMessages).toHaveLength(1);
  });

  it('reads a 100 MB paste and a binary file', () => {
    const line = 'Anna: meet at 14:30, costs 12.50, call 0151 2345678 '.repeat(200);
    const paste = `${line}\n`.repeat(10_000);
    expect(paste.length).toBeGreaterThan(100_000_000);
    const dialog = importDialog(paste, '', { deleteRawAfterAnalysis: true, redact: true });
    expect(dialog.parsedMessages).toHaveLength(10_000);
    expect(dialog.redactionCounts).toEqual({ phone: 2_000_000 });

    const bytes = Uint8Array.from({ length: 200_000 }, (_, i) => (i * 7919) % 256);
    const binary = new TextDecoder('utf-8').decode(bytes);
    expect(importDialog(binary, '', REDACT_AND_KEEP).sourceType).toBe('manual_paste');
  }, 120_000);
});
