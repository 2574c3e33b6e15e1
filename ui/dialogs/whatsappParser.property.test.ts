import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import {
  DIRECTION_MARKS,
  WHATSAPP_BRACKET_LINE,
  WHATSAPP_DASH_LINE,
  WHATSAPP_SENDER,
} from './importPatterns';
import { classifyWhatsAppLine, type WhatsAppLine } from './whatsappParser';

/** The classification spelt out step by step with the documented patterns. */
function referenceClassification(rawLine: string): WhatsAppLine {
  const line = rawLine.replace(DIRECTION_MARKS, '');
  const dash = WHATSAPP_DASH_LINE.exec(line);
  const dated = dash ?? WHATSAPP_BRACKET_LINE.exec(line);
  if (dated?.groups === undefined) return { kind: 'other' };
  const sender = WHATSAPP_SENDER.exec(dated.groups.rest ?? '');
  if (sender?.groups === undefined) return { kind: 'system' };
  return {
    kind: 'message',
    form: dash === null ? 'bracket' : 'dash',
    date: dated.groups.date ?? '',
    time: dated.groups.time ?? '',
    name: (sender.groups.name ?? '').trim(),
    text: sender.groups.text ?? '',
  };
}

const PIECES = [
  '[', ']', '1', '12', '2023', '.', '/', ',', ' ', '\u202f', '\u00a0', ':', '30', '05', 'PM', 'p.', 'm.', 'a', 'M',
  ' - ', ' – ', '-', 'Anna', 'Ben K.', ': ', '\r', '\u2028', '\u200e', '\u202b', 'x'.repeat(30), 'hi',
];
const lineLike = fc.array(fc.constantFrom(...PIECES), { maxLength: 25 }).map((pieces) => pieces.join(''));

describe('classifyWhatsAppLine', () => {
  it('agrees with patterns A and B followed by the sender pattern', () => {
    const realistic = fc
      .tuple(
        fc.constantFrom('15.01.23, 14:30 - ', '[1/15/23, 2:30:05\u202fPM] ', '1/1/2024 9:05 p. m. – ', '\u200e[3/18/22 14:56:01] '),
        lineLike,
      )
      .map(([start, rest]) => start + rest);
    fc.assert(
      fc.property(fc.oneof(lineLike, realistic, fc.string()), (line) => {
        expect(classifyWhatsAppLine(line)).toEqual(referenceClassification(line));
      }),
      { numRuns: 5000 },
    );
  });
});
