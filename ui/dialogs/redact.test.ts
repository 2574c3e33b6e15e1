import { describe, expect, it } from 'vitest';
import { mergeRedactionCounts, redactContactData, totalRedactions } from './redact';

describe('redactContactData', () => {
  it.each([
    ['Write to anna.k@example.com today', 'Write to [email] today', { email: 1 }],
    ['see https://example.org/a?b=1 or WWW.Example.org', 'see [link] or [link]', { link: 2 }],
    ['link<https://x.org/p>"quoted"', 'link<[link]>"quoted"', { link: 1 }],
    ['DE89 3704 0044 0532 0130 00', '[account]', { iban: 1 }],
    ['DE89370400440532013000 ok', '[account] ok', { iban: 1 }],
    // In lower case it is no account number; the digit groups read as a phone number.
    ['de89 3704 0044 0532 0130 00', 'de89 [phone]', { phone: 1 }],
    ['Hauptstraße 12a', '[address]', { address: 1 }],
    ['221 Baker Street', '[address]', { address: 1 }],
    ['ул. Ленина, д. 5', '[address]', { address: 1 }],
    ['Hauptstr. 5 and Schlossring 5', '[address] and [address]', { address: 2 }],
    ['Berliner Str. 5', 'Berliner Str. 5', {}],
    ['Am Ring 5', 'Am Ring 5', {}],
    ['+49 (151) 234-5678', '[phone]', { phone: 1 }],
    ['12 34 56', '12 34 56', {}],
    ['15/01/2023, 2023-2024 and 1 000 000', '[phone], [phone] and [phone]', { phone: 3 }],
    ['15.01.2023', '15.01.2023', {}],
    ['ID12345678', 'ID12345678', {}],
    ['nothing here at 14:30, costs 12.50, born 1987', 'nothing here at 14:30, costs 12.50, born 1987', {}],
  ])('%j becomes %j', (input, text, counts) => {
    const result = redactContactData(input);
    expect(result.text).toBe(text);
    expect(result.counts).toEqual(counts);
  });

  it('lists kinds in the order of the patterns, whatever the order in the text', () => {
    const result = redactContactData('call 0151 2345678 or 030 1234567, mail ben@example.de');
    expect(result.text).toBe('call [phone] or [phone], mail [email]');
    expect(Object.entries(result.counts)).toEqual([
      ['email', 1],
      ['phone', 2],
    ]);
  });

  it('counts an address inside a link twice: as e-mail first, then as link', () => {
    const result = redactContactData('https://example.org/?to=ann@example.org end');
    expect(result.text).toBe('[link] end');
    expect(Object.entries(result.counts)).toEqual([
      ['email', 1],
      ['link', 1],
    ]);
  });

  it('keeps a rejected phone match whole and resumes the scan after it', () => {
    // "12 34 56" is one rejected match; a scan restarting inside it could
    // otherwise glue its tail to the next digits.
    expect(redactContactData('12 34 56').text).toBe('12 34 56');
    expect(redactContactData('(12) 34-56 and 123 45 67').text).toBe('(12) 34-56 and [phone]');
  });

  it('applies each kind once, even where a later replacement opens a match for an earlier kind', () => {
    // "0044www." is no link start (no word boundary); once the address before it
    // is replaced, "www." would be one, but the link pass is over.
    const result = redactContactData('Ленинаchaussee 0044www.http://a');
    expect(result.text).toBe('[address]www.[link]');
    expect(Object.entries(result.counts)).toEqual([
      ['link', 1],
      ['address', 1],
    ]);
  });

  it('treats "ſ" (long s) before a link as a non-word character', () => {
    expect(redactContactData('ſhttp://x.org').text).toBe('ſ[link]');
  });
});

describe('mergeRedactionCounts and totalRedactions', () => {
  it('adds counts and appends new kinds in the order first seen', () => {
    const first = { phone: 1 };
    const merged = mergeRedactionCounts(first, { email: 2, phone: 3 });
    expect(Object.entries(merged)).toEqual([
      ['phone', 4],
      ['email', 2],
    ]);
    expect(first).toEqual({ phone: 1 });
    expect(totalRedactions(merged)).toBe(6);
  });

  it('gives 0 for an absent or empty record', () => {
    expect(totalRedactions(undefined)).toBe(0);
    expect(totalRedactions(redactContactData('plain words').counts)).toBe(0);
  });
});
