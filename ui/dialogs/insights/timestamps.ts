// Reads message timestamps as written by the exports ("15.01.23 14:30",
// "1/15/23 2:30:05 PM", "2024-03-02 18:04") into seconds. Exports carry no
// time zone: the wall-clock time is counted as if it were UTC, so weekdays and
// hours come out as the writer saw them and no daylight-saving shift moves them.

import type { DateOrder, DialogImport } from '../../document/types';

const DIGIT_0 = 0x30;
const DIGIT_9 = 0x39;
const COLON = 0x3a;
const SECONDS_PER_DAY = 86_400;

function isDigit(code: number): boolean {
  return code >= DIGIT_0 && code <= DIGIT_9;
}

/** A small cursor over the timestamp's digit groups. */
class Fields {
  at = 0;
  digits = 0;
  constructor(private readonly text: string) {}

  /** The next number, skipping what stands before it; NaN when none is left. */
  next(): number {
    const { text } = this;
    while (this.at < text.length && !isDigit(text.charCodeAt(this.at))) this.at++;
    let value = 0;
    const start = this.at;
    while (this.at < text.length && isDigit(text.charCodeAt(this.at))) value = value * 10 + text.charCodeAt(this.at++) - DIGIT_0;
    this.digits = this.at - start;
    return this.digits === 0 ? Number.NaN : value;
  }

  /** Whether the character at the cursor is a colon, stepping over it. */
  colon(): boolean {
    if (this.text.charCodeAt(this.at) !== COLON) return false;
    this.at++;
    return true;
  }

  /** "a" or "p" of a time marker after the cursor, when there is one. */
  marker(): 'a' | 'p' | undefined {
    for (let index = this.at; index < this.text.length; index++) {
      const code = this.text.charCodeAt(index) | 0x20;
      if (code === 0x61) return 'a';
      if (code === 0x70) return 'p';
    }
    return undefined;
  }
}

const MONTH_DAYS = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];

function isLeapYear(year: number): boolean {
  return (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;
}

function daysInMonth(year: number, month: number): number {
  return month === 2 && isLeapYear(year) ? 29 : (MONTH_DAYS[month - 1] ?? 0);
}

/**
 * Days from 1970-01-01 to a date of the proleptic Gregorian calendar, by
 * arithmetic: half a million messages need no Date object each.
 */
function daysFromCivil(year: number, month: number, day: number): number {
  const shifted = month <= 2 ? year - 1 : year;
  const era = Math.floor(shifted / 400);
  const yearOfEra = shifted - era * 400;
  const dayOfYear = Math.floor((153 * (month + (month > 2 ? -3 : 9)) + 2) / 5) + day - 1;
  const dayOfEra = yearOfEra * 365 + Math.floor(yearOfEra / 4) - Math.floor(yearOfEra / 100) + dayOfYear;
  return era * 146_097 + dayOfEra - 719_468;
}

/**
 * Seconds since 1970 of the time written, or undefined when the text does not
 * hold a valid date and time in that order. Two-digit years are this century.
 * A 12-hour marker is honoured where the hour allows it ("13:37 p.m." reads as
 * 13:37, since nothing else can be meant).
 */
export function readTimestamp(text: string, order: DateOrder): number | undefined {
  const fields = new Fields(text);
  const a = fields.next();
  const b = fields.next();
  const c = fields.next();
  const yearDigits = order === 'year_first' ? 4 : fields.digits;
  const [written, month, day] = order === 'year_first' ? [a, b, c] : order === 'day_first' ? [c, b, a] : [c, a, b];
  const year = yearDigits <= 2 ? written + 2000 : written;
  let hour = fields.next();
  if (!fields.colon()) return undefined;
  const minute = fields.next();
  const second = fields.colon() ? fields.next() : 0;
  const marker = fields.marker();
  if (marker !== undefined && hour >= 1 && hour <= 12) hour = (hour % 12) + (marker === 'p' ? 12 : 0);
  if (!(month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month))) return undefined;
  if (!(hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59)) return undefined;
  return daysFromCivil(year, month, day) * SECONDS_PER_DAY + hour * 3600 + minute * 60 + second;
}

/** The order to read a dialog's dates in, or why there is none. */
export type DialogDates = { readonly kind: 'ordered'; readonly order: DateOrder } | { readonly kind: 'undecided' } | { readonly kind: 'none' };

/**
 * How to read the dialog's timestamps: as its import report says; for a
 * dialog stored before reports were kept, from the timestamps themselves (a
 * first field above 12 is a day, a second one a month).
 */
export function dialogDates(dialog: DialogImport): DialogDates {
  const report = dialog.importReport;
  if (report?.dateOrder !== undefined) return { kind: 'ordered', order: report.dateOrder };
  if (report?.dateOrderBasis !== undefined) return { kind: 'undecided' };
  if (!dialog.parsedMessages.some((message) => message.timestamp !== undefined)) return { kind: 'none' };
  if (dialog.sourceType === 'telegram_json') return { kind: 'ordered', order: 'year_first' };
  let dayFirst = false;
  let monthFirst = false;
  for (const { timestamp } of dialog.parsedMessages) {
    if (timestamp === undefined) continue;
    const fields = new Fields(timestamp);
    const first = fields.next();
    const second = fields.next();
    dayFirst ||= first > 12;
    monthFirst ||= first <= 12 && second > 12;
  }
  if (dayFirst === monthFirst) return { kind: 'undecided' };
  return { kind: 'ordered', order: dayFirst ? 'day_first' : 'month_first' };
}

/** Monday-first weekday (0 Monday … 6 Sunday) of a time in seconds. */
export function weekdayOf(seconds: number): number {
  const days = Math.floor(seconds / SECONDS_PER_DAY);
  // 1 January 1970 was a Thursday.
  return (((days + 3) % 7) + 7) % 7;
}

/** Hour of the day (0–23) of a time in seconds. */
export function hourOf(seconds: number): number {
  return Math.floor((seconds - Math.floor(seconds / SECONDS_PER_DAY) * SECONDS_PER_DAY) / 3600);
}

/** The Monday 00:00 that starts the week of a time, in seconds. */
export function weekStart(seconds: number): number {
  const days = Math.floor(seconds / SECONDS_PER_DAY);
  return (days - ((((days + 3) % 7) + 7) % 7)) * SECONDS_PER_DAY;
}
