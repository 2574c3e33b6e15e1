import { describe, expect, it } from 'vitest';
import { formatDate, formatDateTime } from './dates';

describe('dates', () => {
  it.each([
    ['en-GB', '05/03/2026', '05/03/2026, 12:34:56'],
    ['ru-RU', '05.03.2026', '05.03.2026, 12:34:56'],
    ['de-DE', '5.3.2026', '5.3.2026, 12:34:56'],
  ])('format in the default style of %s', (locale, date, dateTime) => {
    expect(formatDate(locale, '2026-03-05T12:34:56.789Z', 'UTC')).toBe(date);
    expect(formatDateTime(locale, new Date('2026-03-05T12:34:56.789Z'), 'UTC')).toBe(dateTime);
  });

  it('use the given time zone for the calendar day', () => {
    expect(formatDate('en-GB', '2026-03-05T23:30:00.000Z', 'Europe/Berlin')).toBe('06/03/2026');
  });

  it('show an unreadable timestamp as stored instead of "Invalid Date"', () => {
    expect(formatDate('de-DE', 'not a date')).toBe('not a date');
  });
});
