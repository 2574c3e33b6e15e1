// The user's answer when an export's dates fit both orders, and the sample
// dates the question shows read both ways.

import type { DateOrder, DialogImport } from '../../document/types';
import { readTimestamp } from './timestamps';

/** The dialog read again with the order the user chose; its messages stay as written. */
export function answerDateOrder(dialog: DialogImport, order: Extract<DateOrder, 'day_first' | 'month_first'>): DialogImport {
  const report = dialog.importReport;
  if (report === undefined) return dialog;
  const answered = { ...report, dateOrder: order, dateOrderBasis: 'chosen' as const };
  // No line decided it.
  delete answered.dateOrderLine;
  return { ...dialog, importReport: answered };
}

export interface SampleDate {
  /** The timestamp as the export writes it. */
  readonly written: string;
  /** Seconds when read day first, and when read month first. */
  readonly dayFirst: number;
  readonly monthFirst: number;
}

/**
 * Up to two timestamps that read as different days in the two orders, the
 * first and the last such in the dialog, so the user can tell which reading
 * matches what they remember.
 */
export function dateOrderSamples(dialog: DialogImport): SampleDate[] {
  const samples: SampleDate[] = [];
  const sampleOf = (written: string | undefined): SampleDate | undefined => {
    if (written === undefined) return undefined;
    const dayFirst = readTimestamp(written, 'day_first');
    const monthFirst = readTimestamp(written, 'month_first');
    if (dayFirst === undefined || monthFirst === undefined || dayFirst === monthFirst) return undefined;
    return { written, dayFirst, monthFirst };
  };
  const messages = dialog.parsedMessages;
  for (const message of messages) {
    const sample = sampleOf(message.timestamp);
    if (sample !== undefined) {
      samples.push(sample);
      break;
    }
  }
  for (let position = messages.length - 1; position >= 0; position--) {
    const sample = sampleOf(messages[position]?.timestamp);
    if (sample !== undefined) {
      if (sample.written !== samples[0]?.written) samples.push(sample);
      break;
    }
  }
  return samples;
}
