import { describe, expect, it } from 'vitest';
import { CODE_CHARACTERS, groupsOf, keyFromHex, keyToHex, readRecoveryCode, recoveryCodeOf } from './recoveryCode';

const ALPHABET = '0123456789ABCDEFGHJKMNPQRSTVWXYZ';

function keyFrom(fill: (index: number) => number): Uint8Array {
  return Uint8Array.from({ length: 32 }, (_, index) => fill(index) & 255);
}

const keys: readonly [string, Uint8Array][] = [
  ['all zero', keyFrom(() => 0)],
  ['all ones', keyFrom(() => 255)],
  ['counting', keyFrom((index) => index)],
  ['alternating bits', keyFrom((index) => (index % 2 === 0 ? 0xaa : 0x55))],
  ['last bit only', keyFrom((index) => (index === 31 ? 1 : 0))],
  ['random', crypto.getRandomValues(new Uint8Array(32))],
];

describe('the recovery code', () => {
  it.each(keys)('writes the %s key as 14 groups of four and reads it back', (_, key) => {
    const code = recoveryCodeOf(key);
    expect(code).toMatch(/^[0-9A-HJKMNP-TV-Z]{4}(-[0-9A-HJKMNP-TV-Z]{4}){13}$/u);
    expect(groupsOf(code)).toHaveLength(14);
    const reading = readRecoveryCode(code);
    expect(reading).toEqual({ ok: true, key });
    if (reading.ok) expect(keyToHex(reading.key)).toBe(keyToHex(key));
  });

  it('reads a code typed in any case, with spaces or dashes, and I, L, O for 1, 1, 0', () => {
    const key = keyFrom((index) => index * 7 + 3);
    const plain = recoveryCodeOf(key).replaceAll('-', '');
    const typings = [
      plain.toLowerCase(),
      groupsOf(plain).join(' '),
      `  ${groupsOf(plain).join(' - ')}\n`,
      groupsOf(plain).join('–'),
      plain.replaceAll('1', 'I').replaceAll('0', 'o'),
      plain.replaceAll('1', 'l'),
    ];
    for (const typed of typings) expect(readRecoveryCode(typed), typed).toEqual({ ok: true, key });
  });

  it('catches every single-character typo, in every position, by its check group', () => {
    for (const [name, key] of keys) {
      const plain = recoveryCodeOf(key).replaceAll('-', '');
      expect(plain).toHaveLength(CODE_CHARACTERS);
      for (let position = 0; position < CODE_CHARACTERS; position += 1) {
        for (const typo of ALPHABET) {
          if (typo === plain[position]) continue;
          const typed = plain.slice(0, position) + typo + plain.slice(position + 1);
          expect(readRecoveryCode(typed), `${name}: ${typo} at ${String(position)}`).toEqual({ ok: false, problem: 'check' });
        }
      }
    }
  });

  it('catches two neighbouring characters swapped', () => {
    const plain = recoveryCodeOf(keys[5]?.[1] ?? new Uint8Array(32)).replaceAll('-', '');
    for (let position = 0; position + 1 < CODE_CHARACTERS; position += 1) {
      if (plain[position] === plain[position + 1]) continue;
      const typed = plain.slice(0, position) + (plain[position + 1] ?? '') + (plain[position] ?? '') + plain.slice(position + 2);
      expect(readRecoveryCode(typed).ok, `swap at ${String(position)}`).toBe(false);
    }
  });

  it.each([
    ['empty', '', { ok: false, problem: 'empty' }],
    ['only spaces and dashes', ' - -  ', { ok: false, problem: 'empty' }],
    ['too short', 'ABCD-EFGH', { ok: false, problem: 'length', count: 8 }],
    ['one character short', '0'.repeat(55), { ok: false, problem: 'length', count: 55 }],
    ['too long', '0'.repeat(57), { ok: false, problem: 'length', count: 57 }],
    ['the excluded U', `U${'0'.repeat(55)}`, { ok: false, problem: 'alphabet', characters: 'U' }],
    ['punctuation and letters of other scripts', `0000.ЖЖ!${'0'.repeat(48)}`, { ok: false, problem: 'alphabet', characters: '. Ж !' }],
    ['a hex key pasted instead', keyToHex(keyFrom((index) => index)), { ok: false, problem: 'length', count: 64 }],
  ] as const)('refuses %s', (_, typed, expected) => {
    expect(readRecoveryCode(typed)).toEqual(expected);
  });

  it('gives the all-zero code only for the all-zero key', () => {
    expect(readRecoveryCode('0'.repeat(56))).toEqual({ ok: true, key: new Uint8Array(32) });
  });

  it('refuses padding bits that no key writes, even with a matching check group', () => {
    // The last data character carries one key bit and four zero bits; "1" sets one of those.
    const values = Array.from(`${'0'.repeat(51)}1`).map((character) => ALPHABET.indexOf(character));
    const sum = values.reduce((total, value, index) => total + (index + 1) * value, 0);
    const check = [15, 10, 5, 0].map((shift) => ALPHABET.charAt((sum >> shift) & 31)).join('');
    expect(readRecoveryCode(`${'0'.repeat(51)}1${check}`)).toEqual({ ok: false, problem: 'check' });
  });

  it('passes the key to the host as 64 hex digits and reads its answer', () => {
    const key = keys[5]?.[1] ?? new Uint8Array(32);
    expect(keyFromHex(keyToHex(key))).toEqual(key);
    expect(() => keyFromHex('abc')).toThrow('The host answered no data key.');
  });
});
