// Dates shown to the user, in the default style of the table's locale tag
// ("en-GB" 05/03/2026, "ru-RU" 05.03.2026, "de-DE" 5.3.2026) and the device's
// time zone unless a test pins one.

// Building a formatter costs far more than using one; a page of a thousand
// notes (or a search result per keystroke) asks for the same few.
const formats = new Map<string, Intl.DateTimeFormat>();

function formatFor(kind: 'date' | 'dateTime', locale: string, timeZone: string | undefined): Intl.DateTimeFormat {
  const key = `${kind}|${locale}|${timeZone ?? ''}`;
  let format = formats.get(key);
  if (format === undefined) {
    const zone = timeZone === undefined ? {} : { timeZone };
    format =
      kind === 'date'
        ? new Intl.DateTimeFormat(locale, zone)
        : new Intl.DateTimeFormat(locale, { year: 'numeric', month: 'numeric', day: 'numeric', hour: 'numeric', minute: 'numeric', second: 'numeric', ...zone });
    formats.set(key, format);
  }
  return format;
}

/** A calendar date from an ISO timestamp; an unreadable timestamp is shown as given. */
export function formatDate(locale: string, iso: string, timeZone?: string): string {
  const date = new Date(iso);
  if (Number.isNaN(date.getTime())) return iso;
  return formatFor('date', locale, timeZone).format(date);
}

/** Date and time in the locale's default style (what `toLocaleString` shows). */
export function formatDateTime(locale: string, date: Date, timeZone?: string): string {
  return formatFor('dateTime', locale, timeZone).format(date);
}
