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
