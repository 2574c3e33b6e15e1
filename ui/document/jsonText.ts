// JSON texts of the document for saving. A large record (a dialog of half a
// million messages writes some 80 million characters, seconds of work in one
// go) can have its text written ahead, in slices, by the long work that made
// it; the next save then takes that text instead of writing the record again.
// Records are never changed in place, so the text stays the record's text.

import type { Steps } from '../common/pacing';

/** Texts written ahead, each taken by the first save that needs it. */
const prepared = new WeakMap<object, string>();

/** Elements of a large list written per piece. */
const PIECE_ELEMENTS = 256;

function isPlainObject(value: unknown): value is Readonly<Record<string, unknown>> {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return false;
  const prototype: unknown = Object.getPrototypeOf(value);
  return (prototype === Object.prototype || prototype === null) && typeof (value as { toJSON?: unknown }).toJSON !== 'function';
}

/** The text of one member value as `JSON.stringify` writes it; undefined for values it leaves out. */
function memberText(value: unknown): string | undefined {
  return JSON.stringify(value);
}

/**
 * Texts joined by commas with "+", which copies nothing yet: the save copies
 * its whole body once, when it hands it over, instead of once per join.
 */
export function joinedByCommas(texts: Iterable<string>): string {
  let joined: string | undefined;
  for (const text of texts) joined = joined === undefined ? text : `${joined},${text}`;
  return joined ?? '';
}

/**
 * Writes the text of a record as `JSON.stringify` would, in slices: a large
 * list of the record is written a piece at a time. The text is kept for the
 * next save, which takes it.
 */
export function* prepareJsonTextSteps(record: object): Steps<void> {
  if (!isPlainObject(record)) {
    prepared.set(record, JSON.stringify(record));
    return;
  }
  const members: string[] = [];
  for (const [name, value] of Object.entries(record)) {
    if (!Array.isArray(value) || value.length <= PIECE_ELEMENTS) {
      const member = memberText(value);
      if (member !== undefined) members.push(`${JSON.stringify(name)}:${member}`);
      continue;
    }
    const pieces: string[] = [];
    for (let start = 0; start < value.length; start += PIECE_ELEMENTS) {
      pieces.push(JSON.stringify(value.slice(start, start + PIECE_ELEMENTS)).slice(1, -1));
      yield;
    }
    members.push(`${JSON.stringify(name)}:[${joinedByCommas(pieces)}]`);
  }
  prepared.set(record, `{${joinedByCommas(members)}}`);
}

function isPrepared(value: unknown): boolean {
  return typeof value === 'object' && value !== null && prepared.has(value);
}

/** Whether a text written ahead stands for the value or for an element of it. */
function holdsPrepared(value: unknown): boolean {
  return isPrepared(value) || (Array.isArray(value) && value.some(isPrepared));
}

function takePrepared(value: unknown): string | undefined {
  if (typeof value !== 'object' || value === null) return undefined;
  const text = prepared.get(value);
  if (text !== undefined) prepared.delete(value);
  return text;
}

/**
 * `JSON.stringify(value)`, taking a text written ahead for the value or, in a
 * list, for any of its elements.
 */
export function jsonText(value: unknown): string | undefined {
  if (!holdsPrepared(value)) return memberText(value);
  const own = takePrepared(value);
  if (own !== undefined || !Array.isArray(value)) return own;
  return `[${joinedByCommas(value.map((element: unknown) => takePrepared(element) ?? memberText(element) ?? 'null'))}]`;
}

/** The whole document's text, as `JSON.stringify` writes it, with the texts written ahead. */
export function documentText(document: object): string {
  if (!isPlainObject(document) || !Object.values(document).some(holdsPrepared)) return JSON.stringify(document);
  const members: string[] = [];
  for (const [name, value] of Object.entries(document)) {
    const text = jsonText(value);
    if (text !== undefined) members.push(`${JSON.stringify(name)}:${text}`);
  }
  return `{${joinedByCommas(members)}}`;
}
