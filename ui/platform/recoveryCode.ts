// The data key written out for people: the recovery code. Pure; the platform
// turns it into the host's key and back.
//
// Layout: the 256 key bits, first byte first, most significant bit first, as
// 52 characters of Crockford base32 (52 × 5 = 260 bits; the last character
// carries the key's last bit and four zero bits), then a check group of four
// characters (20 bits): 14 groups of four. 48 characters would hold only 240
// bits, so the key needs all 52 and the check comes after them.
//
// The check is Σ (i + 1) · vᵢ mod 1 048 573 over the 52 data values vᵢ
// (1 048 573 is the largest prime below 2²⁰). A typo at data position i
// changes a value by d, 0 < |d| ≤ 31, and the sum by (i + 1) · d, which is at
// most 52 · 31 = 1 612 in size and so never 0 modulo the prime: every
// single-character typo among the data is caught. A typo inside the check
// group changes the 20-bit number it spells, which then differs from the sum.
// Swapping two different characters i < j changes the sum by
// (vᵢ − vⱼ)(j − i), again non-zero and below the prime: caught as well.

export const KEY_BYTES = 32;
const DATA_CHARACTERS = 52;
const CHECK_CHARACTERS = 4;
export const CODE_CHARACTERS = DATA_CHARACTERS + CHECK_CHARACTERS;
const GROUP = 4;
const CHECK_PRIME = 1_048_573;

/** Crockford's base32: no I, L, O or U. */
const ALPHABET = '0123456789ABCDEFGHJKMNPQRSTVWXYZ';

/** Characters a reader may write for a digit: I and L for 1, O for 0. */
const LOOK_ALIKES: Readonly<Record<string, string>> = { I: '1', L: '1', O: '0' };

/** White space and every dash a keyboard or a word processor may produce. */
const IGNORED = /[\s\-‐‑‒–—−]/gu;

function checkSum(values: readonly number[]): number {
  return values.reduce((sum, value, index) => (sum + (index + 1) * value) % CHECK_PRIME, 0);
}

function checkValues(sum: number): number[] {
  return Array.from({ length: CHECK_CHARACTERS }, (_, index) => (sum >> (5 * (CHECK_CHARACTERS - 1 - index))) & 31);
}

/** The key as a recovery code: 14 groups of four characters joined by dashes. */
export function recoveryCodeOf(key: Uint8Array): string {
  if (key.length !== KEY_BYTES) throw new Error('A data key has 32 bytes.');
  const values: number[] = [];
  let bits = 0;
  let held = 0;
  for (const byte of key) {
    held = (held << 8) | byte;
    bits += 8;
    while (bits >= 5) {
      bits -= 5;
      values.push((held >> bits) & 31);
    }
    held &= (1 << bits) - 1;
  }
  values.push((held << (5 - bits)) & 31);
  const characters = [...values, ...checkValues(checkSum(values))].map((value) => ALPHABET.charAt(value)).join('');
  return groupsOf(characters).join('-');
}

/** The code's characters in groups of four. */
export function groupsOf(code: string): string[] {
  const plain = code.replace(IGNORED, '');
  return Array.from({ length: Math.ceil(plain.length / GROUP) }, (_, index) => plain.slice(index * GROUP, (index + 1) * GROUP));
}

export type CodeReading =
  | { readonly ok: true; readonly key: Uint8Array }
  | { readonly ok: false; readonly problem: 'empty' }
  /** `characters`: each character that no code holds, once, as typed. */
  | { readonly ok: false; readonly problem: 'alphabet'; readonly characters: string }
  | { readonly ok: false; readonly problem: 'length'; readonly count: number }
  /** The check group does not match: a typo somewhere. */
  | { readonly ok: false; readonly problem: 'check' };

/**
 * Reads a typed code: case, white space and dashes do not matter, and I, L
 * and O count as 1, 1 and 0. Only a code whose check group matches gives a key.
 */
export function readRecoveryCode(typed: string): CodeReading {
  const plain = typed.replace(IGNORED, '');
  if (plain === '') return { ok: false, problem: 'empty' };
  const upper = Array.from(plain).map((character) => {
    const capital = character.toUpperCase();
    return LOOK_ALIKES[capital] ?? capital;
  });
  const foreign = [...new Set(Array.from(plain).filter((_, index) => !ALPHABET.includes(upper[index] ?? '')))];
  if (foreign.length > 0) return { ok: false, problem: 'alphabet', characters: foreign.join(' ') };
  if (upper.length !== CODE_CHARACTERS) return { ok: false, problem: 'length', count: upper.length };
  const values = upper.map((character) => ALPHABET.indexOf(character));
  const data = values.slice(0, DATA_CHARACTERS);
  const expected = checkValues(checkSum(data));
  const lastValue = data[DATA_CHARACTERS - 1] ?? 0;
  // The padding bits of the last data character are always zero.
  if (expected.some((value, index) => value !== values[DATA_CHARACTERS + index]) || (lastValue & 15) !== 0) {
    return { ok: false, problem: 'check' };
  }
  const key = new Uint8Array(KEY_BYTES);
  let bits = 0;
  let held = 0;
  let next = 0;
  for (const value of data) {
    held = (held << 5) | value;
    bits += 5;
    if (bits >= 8 && next < KEY_BYTES) {
      bits -= 8;
      key[next] = (held >> bits) & 255;
      next += 1;
      held &= (1 << bits) - 1;
    }
  }
  return { ok: true, key };
}

/** The key as the host takes it: 64 lowercase hex digits. */
export function keyToHex(key: Uint8Array): string {
  return Array.from(key, (byte) => byte.toString(16).padStart(2, '0')).join('');
}

/** The host's 64 hex digits as key bytes; throws on anything else. */
export function keyFromHex(hex: string): Uint8Array {
  if (!/^[0-9a-f]{64}$/iu.test(hex)) throw new Error('The host answered no data key.');
  return Uint8Array.from({ length: KEY_BYTES }, (_, index) => Number.parseInt(hex.slice(index * 2, index * 2 + 2), 16));
}
