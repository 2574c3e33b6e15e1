// Numbers, durations, weeks, weekdays and hours of the insights, written
// through Intl in the page's locale. Times are wall-clock times counted as UTC
// (see timestamps.ts), so they are formatted in UTC.

const numberFormats = new Map<string, Intl.NumberFormat>();

function cached(locale: string, key: string, make: () => Intl.NumberFormat): Intl.NumberFormat {
  const id = `${locale}|${key}`;
  let format = numberFormats.get(id);
  if (format === undefined) {
    format = make();
    numberFormats.set(id, format);
  }
  return format;
}

export function formatCount(value: number, locale: string): string {
  return cached(locale, 'count', () => new Intl.NumberFormat(locale, { maximumFractionDigits: 0 })).format(value);
}

/** A length or mean with one decimal at most. */
export function formatDecimal(value: number, locale: string): string {
  return cached(locale, 'decimal', () => new Intl.NumberFormat(locale, { maximumFractionDigits: 1 })).format(value);
}

type DurationUnit = 'second' | 'minute' | 'hour';

function durationFormat(locale: string, unit: DurationUnit): Intl.NumberFormat {
  return cached(locale, unit, () => new Intl.NumberFormat(locale, { style: 'unit', unit, unitDisplay: 'long', maximumFractionDigits: 1 }));
}

/** "45 seconds", "12 minutes", "3.5 hours" in the locale's words. */
export function formatDuration(seconds: number, locale: string): string {
  if (seconds < 60) return durationFormat(locale, 'second').format(Math.round(seconds));
  if (seconds < 3600) return durationFormat(locale, 'minute').format(Math.round(seconds / 60));
  return durationFormat(locale, 'hour').format(Math.round(seconds / 360) / 10);
}

const dateFormats = new Map<string, Intl.DateTimeFormat>();

function dateFormat(locale: string, key: string, options: Intl.DateTimeFormatOptions): Intl.DateTimeFormat {
  const id = `${locale}|${key}`;
  let format = dateFormats.get(id);
  if (format === undefined) {
    format = new Intl.DateTimeFormat(locale, { ...options, timeZone: 'UTC' });
    dateFormats.set(id, format);
  }
  return format;
}

/** A day, such as the Monday a week starts on: "16 Jan 2023". */
export function formatDay(seconds: number, locale: string): string {
  return dateFormat(locale, 'day', { dateStyle: 'medium' }).format(seconds * 1000);
}

/** A day with its time, as a sample date of the date-order question shows it. */
export function formatDayAndTime(seconds: number, locale: string): string {
  return dateFormat(locale, 'dayTime', { weekday: 'long', day: 'numeric', month: 'long', year: 'numeric' }).format(seconds * 1000);
}

/** An axis tick: month and year. */
export function formatMonth(seconds: number, locale: string): string {
  return dateFormat(locale, 'month', { month: 'short', year: 'numeric' }).format(seconds * 1000);
}

// 1 January 2024 was a Monday.
const A_MONDAY = Date.UTC(2024, 0, 1);
const DAY_MS = 86_400_000;

/** Weekday names, Monday first. */
export function weekdayNames(locale: string, width: 'long' | 'short' = 'long'): string[] {
  const format = dateFormat(locale, `weekday-${width}`, { weekday: width });
  return Array.from({ length: 7 }, (_, day) => format.format(A_MONDAY + day * DAY_MS));
}

/** "09:00" or "9 AM", as the locale writes a full hour. */
export function hourLabel(hour: number, locale: string): string {
  return dateFormat(locale, 'hour', { hour: 'numeric', minute: '2-digit' }).format(A_MONDAY + hour * 3_600_000);
}
