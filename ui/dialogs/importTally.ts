// What a parser counts while it reads: every line (or Telegram entry) in
// exactly one bucket, the first unread lines, and the evidence for the order
// and clock of WhatsApp dates.

import type { Clock, DateOrder, DateOrderBasis, ImportFormat, ImportReport, UnreadLine } from '../document/types';

/** The import report as a parser knows it: participants are counted by the import. */
export type ParseReport = Omit<ImportReport, 'participants'>;

const SAMPLE_COUNT = 3;
const EXCERPT_LENGTH = 60;
/** Unread lines are kept this long until the import has redacted and cut them. */
const SAMPLE_LENGTH = 400;

/** The start of an unread line, trimmed and cut to a short excerpt. */
export function excerptOf(line: string): string {
  const trimmed = line.trim();
  return trimmed.length > EXCERPT_LENGTH ? `${trimmed.slice(0, EXCERPT_LENGTH)}…` : trimmed;
}

export class LineTally {
  lines = 0;
  messages = 0;
  callMarkers = 0;
  continuationLines = 0;
  systemLines = 0;
  mediaMarkers = 0;
  emptyMessages = 0;
  blankLines = 0;
  unreadLines = 0;
  readonly unreadSamples: UnreadLine[] = [];

  unread(line: number, text: string): void {
    this.unreadLines++;
    if (this.unreadSamples.length < SAMPLE_COUNT) this.unreadSamples.push({ line, excerpt: text.trim().slice(0, SAMPLE_LENGTH) });
  }

  report(format: ImportFormat, dates?: DateReading): ParseReport {
    return {
      format,
      ...dates,
      lines: this.lines,
      messages: this.messages,
      callMarkers: this.callMarkers,
      continuationLines: this.continuationLines,
      systemLines: this.systemLines,
      mediaMarkers: this.mediaMarkers,
      emptyMessages: this.emptyMessages,
      blankLines: this.blankLines,
      unreadLines: this.unreadLines,
      unreadSamples: this.unreadSamples,
    };
  }
}

/** The date fields of a report. */
export type DateReading = Pick<ImportReport, 'dateOrder' | 'dateOrderBasis' | 'dateOrderLine' | 'clock'>;

/** A time marker ("PM", "a. m.") holds a letter; 24-hour times hold none. */
const TIME_MARKER = /[APap]/;

const DIGIT_0 = 0x30;
const DIGIT_9 = 0x39;

/** The number written from `from` up to the first character that is not a digit. */
function leadingNumber(text: string, from: number): { value: number; end: number } {
  let value = 0;
  let end = from;
  for (let code = text.charCodeAt(end); code >= DIGIT_0 && code <= DIGIT_9; code = text.charCodeAt(++end)) {
    value = value * 10 + code - DIGIT_0;
  }
  return { value, end };
}

/**
 * Watches the dates of WhatsApp message lines ("15.01.23", "1/15/2023"): a
 * first field above 12 can only be a day, a second one only a month. The
 * first line that shows either decides; both on different lines make the
 * order conflicting, neither undecidable.
 */
export class DateOrderEvidence {
  private firstAbove12: number | undefined;
  private secondAbove12: number | undefined;
  private twelveHour = 0;
  private twentyFourHour = 0;

  observe(date: string, time: string, line: number): void {
    if (this.firstAbove12 === undefined || this.secondAbove12 === undefined) {
      const first = leadingNumber(date, 0);
      if (first.value > 12) this.firstAbove12 ??= line;
      else if (leadingNumber(date, first.end + 1).value > 12) this.secondAbove12 ??= line;
    }
    if (TIME_MARKER.test(time)) this.twelveHour++;
    else this.twentyFourHour++;
  }

  reading(): DateReading {
    const clock: Clock | undefined =
      this.twelveHour + this.twentyFourHour === 0 ? undefined : this.twelveHour > this.twentyFourHour ? '12h' : '24h';
    const order = this.order();
    return { ...order, ...(clock === undefined ? {} : { clock }) };
  }

  private order(): { dateOrder?: DateOrder; dateOrderBasis: DateOrderBasis; dateOrderLine?: number } {
    const { firstAbove12, secondAbove12 } = this;
    if (firstAbove12 !== undefined && secondAbove12 !== undefined) {
      return { dateOrderBasis: 'conflicting', dateOrderLine: Math.max(firstAbove12, secondAbove12) };
    }
    if (firstAbove12 !== undefined) return { dateOrder: 'day_first', dateOrderBasis: 'first_above_12', dateOrderLine: firstAbove12 };
    if (secondAbove12 !== undefined) {
      return { dateOrder: 'month_first', dateOrderBasis: 'second_above_12', dateOrderLine: secondAbove12 };
    }
    return { dateOrderBasis: 'undecidable' };
  }
}
