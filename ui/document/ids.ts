// Record identifiers: a prefix, an underscore and a random version-4 UUID.

export type IdPrefix = 'entry' | 'self' | 'dialog' | 'msg' | 'report' | 'pattern' | 'cycle' | 'need' | 'moment';

interface RandomSource {
  randomUUID?: () => string;
  getRandomValues?: (array: Uint32Array) => Uint32Array;
}

function platformCrypto(): RandomSource | undefined {
  return (globalThis as { crypto?: RandomSource }).crypto;
}

/** A random fraction in [0, 1), from the platform's secure source when there is one. */
function randomFraction(source: RandomSource | undefined): number {
  if (source?.getRandomValues) {
    const [high = 0, low = 0] = source.getRandomValues(new Uint32Array(2));
    // 53 random bits, the precision of a double.
    return ((high >>> 5) * 2 ** 26 + (low >>> 6)) / 2 ** 53;
  }
  return Math.random();
}

/**
 * Without a UUID generator (an insecure context), the base-36 digits of a
 * random fraction stand in for the UUID.
 */
export function fallbackIdSuffix(source: RandomSource | undefined = platformCrypto()): string {
  for (;;) {
    const digits = randomFraction(source).toString(36).slice(2);
    if (digits !== '') return digits;
  }
}

export function makeId(prefix: IdPrefix, source: RandomSource | undefined = platformCrypto()): string {
  const suffix = typeof source?.randomUUID === 'function' ? source.randomUUID() : fallbackIdSuffix(source);
  return `${prefix}_${suffix}`;
}

const HEX_DIGITS = Array.from('0123456789abcdef', (digit) => digit.charCodeAt(0));
const HYPHEN = 0x2d;
const UUID_BYTES = 16;
const POOL_BYTES = 4096;

/**
 * Makes many ids of one prefix, as `makeId` does, for the import of a long
 * dialog. Each UUID is drawn from the platform's secure source in 4 KiB
 * batches and written as one flat string: `randomUUID` per id, joined to its
 * prefix, costs several times more in time and garbage over half a million
 * messages. Without a UUID generator it falls back like `makeId`.
 */
export function idMaker(prefix: IdPrefix, source: RandomSource | undefined = platformCrypto()): () => string {
  const getRandomValues = source?.getRandomValues?.bind(source);
  if (typeof source?.randomUUID !== 'function' || getRandomValues === undefined) return () => makeId(prefix, source);
  const words = new Uint32Array(POOL_BYTES / 4);
  const pool = new Uint8Array(words.buffer);
  let used = POOL_BYTES;
  const codes = Array.from(`${prefix}_`, (char) => char.charCodeAt(0));
  const start = codes.length;
  return () => {
    if (used === POOL_BYTES) {
      getRandomValues(words);
      used = 0;
    }
    let at = start;
    for (let index = 0; index < UUID_BYTES; index++) {
      let byte = pool[used + index] ?? 0;
      // Version 4 in the seventh byte, the RFC 4122 variant in the ninth.
      if (index === 6) byte = (byte & 0x0f) | 0x40;
      else if (index === 8) byte = (byte & 0x3f) | 0x80;
      if (index === 4 || index === 6 || index === 8 || index === 10) codes[at++] = HYPHEN;
      codes[at++] = HEX_DIGITS[byte >> 4] ?? 0;
      codes[at++] = HEX_DIGITS[byte & 0x0f] ?? 0;
    }
    used += UUID_BYTES;
    return String.fromCharCode(...codes);
  };
}

// Participant ids are derived from names, so that the same person written in
// another letter case or punctuation stays one.
const NOT_LETTER_OR_NUMBER = /[^\p{L}\p{N}]+/gu;
const EDGE_UNDERSCORES = /^_+|_+$/g;
const SLUG_LENGTH = 48;

export const UNKNOWN_PARTICIPANT_NAME = 'Unknown';

/** "p_" and a slug of the name: "Anna K." gives "p_anna_k", "!!!" gives "p_unknown". */
export function participantIdFor(name: string): string {
  const slug = name
    .toLowerCase()
    .replace(NOT_LETTER_OR_NUMBER, '_')
    .replace(EDGE_UNDERSCORES, '')
    .slice(0, SLUG_LENGTH);
  return `p_${slug === '' ? 'unknown' : slug}`;
}
