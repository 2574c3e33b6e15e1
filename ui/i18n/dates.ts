// Dates shown to the user, in the default style of the table's locale tag
// ("en-GB" 05/03/2026, "ru-RU" 05.03.2026, "de-DE" 5.3.2026) and the device's
// time zone unless a test pins one.

/** A calendar date from an ISO timestamp; an unreadable timestamp is shown as given. */
export function formatDate(locale: string, iso: string, timeZone?: string): string {
  const date = new Date(iso);
  if (Number.isNaN(date.getTime())) return iso;
  return new Intl.DateTimeFormat(locale, timeZone === undefined ? {} : { timeZone }).format(date);
}

// Building a formatter costs far more than using one; a page of a thousand
// notes asks for the same few.
const dateTimeFormats = new Map<string, Intl.DateTimeFormat>();

/** Date and time in the locale's default style (what `toLocaleString` shows). */
export function formatDateTime(locale: string, date: Date, timeZone?: string): string {
  const key = `${locale}|${timeZone ?? ''}`;
  let format = dateTimeFormats.get(key);
  if (format === undefined) {
    format = new Intl.DateTimeFormat(locale, {
      year: 'numeric',
      month: 'numeric',
      day: 'numeric',
      hour: 'numeric',
      minute: 'numeric',
      second: 'numeric',
      ...(timeZone === undefined ? {} : { timeZone }),
    });
    dateTimeFormats.set(key, format);
  }
  return format.format(date);
}
