// The contact-data patterns of the redaction, in their order of application.
// Each kind has its pattern (built once, global) and a cheap test that is
// true whenever the pattern could match: most message texts hold no contact
// data, and skipping the full scan for them is what keeps redaction fast.

import type { RedactionKind } from '../document/types';

export interface ContactPattern {
  readonly kind: RedactionKind;
  /** What replaces an accepted match. Labels hold no digit and no "@". */
  readonly label: string;
  /** The pattern as documented (global flag). */
  readonly pattern: RegExp;
  /**
   * For long texts, where trying the pattern at every position could take
   * time quadratic in the length of a run of letters or digits: `search`
   * gives the same leftmost match at or after `lastIndex` while skipping
   * starting points that cannot be leftmost, and `resumeAt` (the pattern,
   * sticky) covers the point where a scan resumes. On short texts the plain
   * pattern is faster: some engines run look-behinds slowly.
   */
  readonly longTextSearch?: { readonly search: RegExp; readonly resumeAt: RegExp };
  /**
   * Every match holds an ASCII digit. Labels hold none, so a text without
   * digits before the first replacement has none at any later stage.
   */
  readonly needsDigit: boolean;
  /** False only when the pattern cannot match anywhere in the text. */
  readonly mayMatch: (text: string) => boolean;
  /** Further condition a match must meet to be replaced. */
  readonly accepts?: (match: string) => boolean;
}

/** Local part, "@", domain, "." and a top-level name of two letters or more. */
export const EMAIL_PATTERN = /[\p{L}\p{N}._%+-]+@[\p{L}\p{N}.-]+\.\p{L}{2,}/gu;

/**
 * The e-mail pattern tried only where a local part can begin. A match that
 * starts after a local-part character also matches one character earlier,
 * so the leftmost match starts there (or where the scan resumes). Trying
 * every position of a long run of letters or digits would make the search
 * quadratic in the run's length.
 */
const EMAIL_SEARCH = /(?<![\p{L}\p{N}._%+-])[\p{L}\p{N}._%+-]+@[\p{L}\p{N}.-]+\.\p{L}{2,}/gu;

/**
 * "http://", "https://" or "www." in any letter case, from a word boundary,
 * up to white space, "<", ">" or '"'. Spelt without the `i` flag: under `iu`
 * both `\b` and any class holding "s" or "k" also take "ſ" (U+017F) and the
 * Kelvin sign, while the boundary is meant for ASCII word characters only.
 * The classes below are what `iu` folding gives for these letters ("ſ" folds
 * to "s"), so the matches are those of the case-insensitive pattern.
 */
export const LINK_PATTERN = /(?<![A-Za-z0-9_])(?:[Hh][Tt][Tt][Pp][Ssſ]?:\/\/|[Ww][Ww][Ww]\.)[^\s<>"]+/gu;

/** Account numbers: country letters, check digits, groups of four; capitals only. */
export const IBAN_PATTERN = /\b[A-Z]{2}\d{2}(?:\s?[A-Z0-9]{4}){3,7}(?:\s?[A-Z0-9]{1,4})?\b/g;

/*
 * The street words, each list written once: the address patterns and the
 * cheap tests before them must agree on every word.
 */
const GERMAN_STREET_WORDS = String.raw`(?:straße|strasse|str\.|weg|allee|platz|gasse|ring|damm|ufer|chaussee)`;
const ENGLISH_STREET_TYPES = String.raw`(?:Street|St\.|Avenue|Ave\.?|Road|Rd\.|Lane|Ln\.|Boulevard|Blvd\.?|Drive|Dr\.)`;
const RUSSIAN_STREET_WORDS = String.raw`(?:ул\.|улица|пр-т|проспект|пер\.|переулок|наб\.|набережная|бульвар|б-р|ш\.|шоссе)`;

const GERMAN_STREET = String.raw`\p{Lu}[\p{L}\-]*${GERMAN_STREET_WORDS}`;
const ENGLISH_STREET = String.raw`\p{L}[\p{L}\-]*\s${ENGLISH_STREET_TYPES}`;
const RUSSIAN_STREET = String.raw`${RUSSIAN_STREET_WORDS}\s?\p{Lu}[\p{L}\-]*(?:\s\p{L}[\p{L}\-]*)?`;
const HOUSE_NUMBER = String.raw`\d+(?:\p{Ll}(?!\p{L}))?`;

/**
 * Street addresses: a German street word and house number ("Hauptstraße 12a"),
 * a number and an English street ("221 Baker Street"), or a Russian street
 * with its house ("ул. Ленина, д. 5"). Case-sensitive throughout.
 */
export const ADDRESS_PATTERN = new RegExp(
  `(?:${GERMAN_STREET}\\s${HOUSE_NUMBER}` +
    `|\\d+\\s${ENGLISH_STREET}` +
    `|${RUSSIAN_STREET},?\\s(?:д\\.\\s?|дом\\s)?${HOUSE_NUMBER})`,
  'gu',
);

/**
 * The address pattern tried only where its leftmost match can start: an
 * English address that starts after a digit also matches from that digit,
 * and a German one that starts after a capital also matches from that
 * capital. The three alternatives begin with different characters (capital,
 * digit, Russian street word), so skipping one never lets another win.
 */
const ADDRESS_SEARCH = new RegExp(
  `(?:(?<!\\p{Lu})${GERMAN_STREET}\\s${HOUSE_NUMBER}` +
    `|(?<!\\d)\\d+\\s${ENGLISH_STREET}` +
    `|${RUSSIAN_STREET},?\\s(?:д\\.\\s?|дом\\s)?${HOUSE_NUMBER})`,
  'gu',
);

/*
 * What an address match must contain, tested before the full pattern: a German
 * street word right before white space and a digit (its last letter is one of
 * "e.gzmr", a cheap first test), an English street type after white space, or
 * a Russian street word. Each is a plain search that engines run fast; a
 * single alternation of all street words costs several times more.
 */
const GERMAN_STREET_END = /[e.gzmr]\s\d/;
const GERMAN_STREET_WORD = new RegExp(String.raw`${GERMAN_STREET_WORDS}\s\d`);
const ENGLISH_STREET_TYPE = new RegExp(String.raw`\s(?=[SARLBD])${ENGLISH_STREET_TYPES}`);
const RUSSIAN_STREET_WORD = new RegExp(`(?=[упнбш])${RUSSIAN_STREET_WORDS}`);

/**
 * The first two characters of what each of the three tests above looks for,
 * in one search: most texts with numbers fail it.
 */
const ANY_STREET_HINT = /[e.gzmr]\s\d|\s[SARLBD][a-z.]|[упнбш][-луреао.]/;

function mayHoldAddress(text: string): boolean {
  if (!ANY_STREET_HINT.test(text)) return false;
  return (
    (GERMAN_STREET_END.test(text) && GERMAN_STREET_WORD.test(text)) ||
    ENGLISH_STREET_TYPE.test(text) ||
    RUSSIAN_STREET_WORD.test(text)
  );
}

/**
 * Runs of digits with blanks, hyphens, slashes or parentheses between them,
 * standing alone (no letter or number glued to either end). Only matches
 * holding at least seven digits count as phone numbers.
 */
export const PHONE_PATTERN = /(?<![\p{L}\p{N}])\+?\(?\d[\d\s\-/()]{5,}\d(?![\p{L}\p{N}])/gu;

export const PHONE_MIN_DIGITS = 7;

/**
 * Texts longer than this are scanned with `longTextSearch` where a kind has
 * one. Most messages are shorter; on a shorter text even the worst case of
 * the plain patterns stays well under a millisecond.
 */
export const LONG_TEXT_LENGTH = 256;

/** The phone pattern without its edges: what any phone match contains. */
const PHONE_CORE = /\d[\d\s\-/()]{5,}\d/;

export const ASCII_DIGIT = /\d/;
const COUNTRY_AND_CHECK_DIGITS = /[A-Z]{2}\d{2}/;
const LINK_START = /[Hh][Tt][Tt][Pp]|[Ww][Ww][Ww]\./;

export function countAsciiDigits(text: string): number {
  let digits = 0;
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    if (code >= 48 && code <= 57) digits++;
  }
  return digits;
}

function sticky(pattern: RegExp): RegExp {
  return new RegExp(pattern.source, pattern.flags.replace('g', 'y'));
}

export const CONTACT_PATTERNS: readonly ContactPattern[] = [
  {
    kind: 'email',
    label: '[email]',
    pattern: EMAIL_PATTERN,
    longTextSearch: { search: EMAIL_SEARCH, resumeAt: sticky(EMAIL_PATTERN) },
    needsDigit: false,
    mayMatch: (text) => text.includes('@'),
  },
  {
    kind: 'link',
    label: '[link]',
    pattern: LINK_PATTERN,
    needsDigit: false,
    mayMatch: (text) => LINK_START.test(text),
  },
  {
    kind: 'iban',
    label: '[account]',
    pattern: IBAN_PATTERN,
    needsDigit: true,
    mayMatch: (text) => COUNTRY_AND_CHECK_DIGITS.test(text),
  },
  {
    kind: 'address',
    label: '[address]',
    pattern: ADDRESS_PATTERN,
    longTextSearch: { search: ADDRESS_SEARCH, resumeAt: sticky(ADDRESS_PATTERN) },
    needsDigit: true,
    mayMatch: mayHoldAddress,
  },
  {
    kind: 'phone',
    label: '[phone]',
    pattern: PHONE_PATTERN,
    needsDigit: true,
    mayMatch: (text) => PHONE_CORE.test(text),
    accepts: (match) => countAsciiDigits(match) >= PHONE_MIN_DIGITS,
  },
];
