// The building blocks of the stored-record readers. A reader walks a record's
// known fields with one rule each; a field that already fits is kept as it
// is, so a well-formed record (the usual case) comes back as the same object
// and a well-formed list as the same list, without a copy.

import { isJsonObject, type JsonObject } from '../json';
import type { Timestamp } from '../types';

export interface ReadContext {
  /** Stands in for a record's creation time when it has none. */
  readonly now: Timestamp;
  /** Ids already taken in the list being read; repeated ids get new ones. */
  readonly takenIds: Set<string>;
}

/** Given by a rule to leave an optional field out of the record. */
export const ABSENT: unique symbol = Symbol('absent');

/** Reads one field: the stored value in, the value to keep (or `ABSENT`) out. */
export type FieldRule = (value: unknown, context: ReadContext, record: JsonObject) => unknown;

export type RecordReader<T> = (record: JsonObject, context: ReadContext) => T;

/**
 * A reader for records with the given fields. Fields it does not know are
 * kept, in place; a mended field keeps its place, a missing one is added at
 * the end.
 */
export function recordReader<T>(rules: Readonly<Record<string, FieldRule>>): RecordReader<T> {
  const fields = Object.entries(rules);
  return (record, context) => {
    let copy: Record<string, unknown> | undefined;
    for (const [key, rule] of fields) {
      const stored = record[key];
      const read = rule(stored, context, record);
      if (read === ABSENT) {
        if (!Object.hasOwn(record, key)) continue;
        copy ??= { ...record };
        // Optional fields are left out, never written as null.
        // eslint-disable-next-line @typescript-eslint/no-dynamic-delete
        delete copy[key];
      } else if (read !== stored) {
        copy ??= { ...record };
        copy[key] = read;
      }
    }
    return (copy ?? record) as T;
  };
}

/**
 * The readable elements of a stored list: an element that is not an object
 * holds nothing a screen could show and is dropped; objects are read. Gives
 * an empty list for a value that is not a list.
 */
export function readList<T>(value: unknown, read: RecordReader<T>, context: ReadContext): readonly T[] {
  if (!Array.isArray(value)) return [];
  const listContext: ReadContext = { now: context.now, takenIds: new Set() };
  let changed: T[] | undefined;
  for (let position = 0; position < value.length; position += 1) {
    const element: unknown = value[position];
    const kept = isJsonObject(element) ? read(element, listContext) : undefined;
    if (changed === undefined) {
      if (kept === element) continue;
      changed = value.slice(0, position) as T[];
    }
    if (kept !== undefined) changed.push(kept);
  }
  return changed ?? (value as T[]);
}

// ---- Field rules ----

export const text =
  (fallback: string): FieldRule =>
  (value) =>
    typeof value === 'string' ? value : fallback;

export const optionalText: FieldRule = (value) => (typeof value === 'string' ? value : ABSENT);

export const flag =
  (fallback: boolean): FieldRule =>
  (value) =>
    typeof value === 'boolean' ? value : fallback;

export const optionalFlag: FieldRule = (value) => (typeof value === 'boolean' ? value : ABSENT);

export const number =
  (fallback: number): FieldRule =>
  (value) =>
    typeof value === 'number' ? value : fallback;

/** A count: a whole number of 0 or more. */
function isCount(value: unknown): value is number {
  return typeof value === 'number' && Number.isSafeInteger(value) && value >= 0;
}

export const count: FieldRule = (value) => (isCount(value) ? value : 0);

export const optionalCount: FieldRule = (value) => (isCount(value) ? value : ABSENT);

/** A nested record, read by its own reader; anything but an object is left out. */
export function optionalRecord<T>(read: RecordReader<T>): FieldRule {
  return (value, context) => (isJsonObject(value) ? read(value, context) : ABSENT);
}

export function oneOf(values: readonly string[], fallback: string): FieldRule {
  return (value) => (typeof value === 'string' && values.includes(value) ? value : fallback);
}

export function optionalOneOf(values: readonly string[]): FieldRule {
  return (value) => (typeof value === 'string' && values.includes(value) ? value : ABSENT);
}

/** A list of texts; entries that are not texts (or not among `allowed`) are dropped. */
export function texts(allowed?: readonly string[]): FieldRule {
  const fits = (entry: unknown) => typeof entry === 'string' && (allowed === undefined || allowed.includes(entry));
  return (value) => {
    if (!Array.isArray(value)) return [];
    const entries: readonly unknown[] = value;
    return entries.every(fits) ? entries : entries.filter(fits);
  };
}

export function list<T>(read: RecordReader<T>): FieldRule {
  return (value, context) => readList(value, read, context);
}

export function optionalList<T>(read: RecordReader<T>): FieldRule {
  return (value, context) => (Array.isArray(value) ? readList(value, read, context) : ABSENT);
}

/**
 * A time stamp; a missing one is taken from the record's other stamp (a
 * record's creation and change times are equal unless it was edited), else
 * from the time of reading.
 */
export function stamp(otherStamp?: string): FieldRule {
  return (value, context, record) => {
    if (typeof value === 'string') return value;
    const other = otherStamp === undefined ? undefined : record[otherStamp];
    return typeof other === 'string' ? other : context.now;
  };
}

/**
 * The record's id, unique within its list: screens change and delete records
 * by id, so a missing id or one an earlier element already has gets a new one.
 */
export function uniqueId(newId: (record: JsonObject, context: ReadContext) => string): FieldRule {
  return (value, context, record) => {
    const id = typeof value === 'string' && value !== '' && !context.takenIds.has(value) ? value : newId(record, context);
    context.takenIds.add(id);
    return id;
  };
}
