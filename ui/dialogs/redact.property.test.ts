import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { CONTACT_PATTERNS, LONG_TEXT_LENGTH } from './contactPatterns';
import { redactContactData } from './redact';

// The five patterns written plainly and applied with String.replace: the
// reference that the faster scan must agree with on every text.
const REFERENCE: [string, string, RegExp, number][] = [
  ['email', '[email]', /[\p{L}\p{N}._%+-]+@[\p{L}\p{N}.-]+\.\p{L}{2,}/gu, 0],
  ['link', '[link]', /\b(?:https?:\/\/|www\.)[^\s<>"]+/giu, 0],
  ['iban', '[account]', /\b[A-Z]{2}\d{2}(?:\s?[A-Z0-9]{4}){3,7}(?:\s?[A-Z0-9]{1,4})?\b/g, 0],
  [
    'address',
    '[address]',
    // eslint-disable-next-line no-useless-escape -- spelt as the patterns are documented
    /(?:\p{Lu}[\p{L}\-]*(?:straße|strasse|str\.|weg|allee|platz|gasse|ring|damm|ufer|chaussee)\s\d+(?:\p{Ll}(?!\p{L}))?|\d+\s\p{L}[\p{L}\-]*\s(?:Street|St\.|Avenue|Ave\.?|Road|Rd\.|Lane|Ln\.|Boulevard|Blvd\.?|Drive|Dr\.)|(?:ул\.|улица|пр-т|проспект|пер\.|переулок|наб\.|набережная|бульвар|б-р|ш\.|шоссе)\s?\p{Lu}[\p{L}\-]*(?:\s\p{L}[\p{L}\-]*)?,?\s(?:д\.\s?|дом\s)?\d+(?:\p{Ll}(?!\p{L}))?)/gu,
    0,
  ],
  ['phone', '[phone]', /(?<![\p{L}\p{N}])\+?\(?\d[\d\s\-/()]{5,}\d(?![\p{L}\p{N}])/gu, 7],
];

function referenceRedact(text: string): { text: string; counts: Record<string, number> } {
  let current = text;
  const counts: Record<string, number> = {};
  for (const [kind, label, pattern, minDigits] of REFERENCE) {
    current = current.replace(pattern, (match) => {
      if ((match.match(/[0-9]/g) ?? []).length < minDigits) return match;
      counts[kind] = (counts[kind] ?? 0) + 1;
      return label;
    });
  }
  return { text: current, counts };
}

// Pieces that build texts full of near-misses for every pattern. "ſ" and the
// Kelvin sign are left out: there the plain link pattern's `\b` differs from
// an ASCII word boundary on purpose.
const PIECES = [
  ...'aAzZ09_.-+%@/:()<>" \n\t\u00a0\u202fÄäßБбд.'.split(''),
  'straße', 'str.', 'Str.', 'weg', 'Ring', 'ring', ' Street', ' St.', ' Ave', ' Dr.', 'ул. ', 'Ленина', 'дом ', 'д. ',
  'шоссе ', 'пер.', 'наб.', 'б-р', 'бульвар', 'проспект', ' Avenue', ' Rd.', ' Lane', ' Blvd', ' Boulevard', 'chaussee',
  'platz', 'Damm', 'ufer', 'gasse', 'allee', 'strasse',
  'http://', 'HTTPS://', 'www.', 'DE89', '3704', ' 0044', '1234567', '+49', 'ex.org', 'ann@x.de', 'Haupt', '12a',
];
const contactishText = fc.array(fc.constantFrom(...PIECES), { maxLength: 40 }).map((parts) => parts.join(''));
const anyText = fc.oneof(contactishText, fc.string({ unit: 'grapheme', maxLength: 80 }), fc.string({ maxLength: 80 }));

describe('redactContactData on generated texts', () => {
  it.each([
    ['short texts', ''],
    // Long texts take the search that skips starting points which cannot be leftmost.
    ['long texts', ' '.repeat(LONG_TEXT_LENGTH)],
  ])('agrees with the plainly applied patterns on %s', (_case, padding) => {
    fc.assert(
      fc.property(contactishText, (shortText) => {
        const text = padding + shortText + padding;
        const result = redactContactData(text);
        const expected = referenceRedact(text);
        expect(result.text).toBe(expected.text);
        expect(result.counts).toEqual(expected.counts);
      }),
      { numRuns: 3000 },
    );
  });

  it('agrees with the plainly applied patterns on any text and counts every label it inserted', () => {
    // Each kind is applied once, so a later replacement may open a match for an
    // earlier kind ("Ленинаchaussee 0044www.http://a" ends as
    // "[address]www.[link]"); the reference shows the same, so only agreement
    // and the label counts are asserted here.
    const withoutFoldedWordLetters = anyText.filter((text) => !/[\u017f\u212a]/u.test(text));
    fc.assert(
      fc.property(withoutFoldedWordLetters, (text) => {
        const result = redactContactData(text);
        const expected = referenceRedact(text);
        expect(result.text).toBe(expected.text);
        expect(result.counts).toEqual(expected.counts);
        for (const { kind, label } of CONTACT_PATTERNS) {
          const inserted = countOf(result.text, label) - countOf(text, label);
          // A link may swallow an e-mail label put in before it; nothing else
          // that is replaced can hold a "[".
          if (kind !== 'email' || result.counts.link === undefined) {
            expect(inserted).toBe(result.counts[kind] ?? 0);
          }
        }
      }),
      { numRuns: 2000 },
    );
  });
});

function countOf(text: string, label: string): number {
  return text.split(label).length - 1;
}
