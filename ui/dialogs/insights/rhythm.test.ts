// The rhythm figures of small hand-made dialogs whose answers are known.
import { median } from 'd3-array';
import { describe, expect, it } from 'vitest';
import type { DialogImport, Participant } from '../../document/types';
import { importDialog } from '../importDialog';
import { answerDateOrder, dateOrderSamples } from './dateOrder';
import { medianOf, rhythmFigures, type ParticipantRhythm } from './rhythm';
import { hourOf, readTimestamp, weekdayOf } from './timestamps';

/** A WhatsApp-like dialog of [speaker, "dd.mm.yy hh:mm", text] rows, read day first. */
function dialogOf(rows: readonly (readonly [string, string | undefined, string])[], dateOrder: 'day_first' | 'undecided' = 'day_first'): DialogImport {
  const names = [...new Set(rows.map(([name]) => name))];
  const participants: Participant[] = names.map((name, index) => ({ id: `p_${name}`, displayName: name, anonymizedName: `Person ${String(index + 1)}` }));
  return {
    id: 'dialog_1',
    title: 'Rhythm',
    sourceType: 'whatsapp_txt',
    parsedMessages: rows.map(([name, timestamp, text], index) => ({
      id: `msg_${String(index)}`,
      participantId: `p_${name}`,
      text,
      ...(timestamp === undefined ? {} : { timestamp }),
      sourceLine: index + 1,
    })),
    participants,
    createdAt: '2026-01-01T00:00:00.000Z',
    updatedAt: '2026-01-01T00:00:00.000Z',
    deleteRawAfterAnalysis: true,
    importReport: {
      format: 'whatsapp_android',
      ...(dateOrder === 'undecided' ? { dateOrderBasis: 'undecidable' as const } : { dateOrder, dateOrderBasis: 'first_above_12' as const }),
      clock: '24h',
      lines: rows.length, messages: rows.length, callMarkers: 0, continuationLines: 0, systemLines: 0, mediaMarkers: 0,
      emptyMessages: 0, blankLines: 0, unreadLines: 0, unreadSamples: [], participants: [],
    },
  };
}

function byName(participants: readonly ParticipantRhythm[], name: string): ParticipantRhythm | undefined {
  return participants.find((entry) => entry.participantId === `p_${name}`);
}

describe('readTimestamp', () => {
  it.each<[string, 'day_first' | 'month_first' | 'year_first', string | undefined]>([
    ['15.01.23 14:30', 'day_first', '2023-01-15T14:30:00Z'],
    ['1/15/23 2:30:05 PM', 'month_first', '2023-01-15T14:30:05Z'],
    ['1/15/2023 12:05 a. m.', 'month_first', '2023-01-15T00:05:00Z'],
    ['10/11/22 13:37:00 p.m.', 'day_first', '2022-11-10T13:37:00Z'],
    ['2024-03-02 18:04', 'year_first', '2024-03-02T18:04:00Z'],
    ['1/15/23 2:30', 'day_first', undefined],
    ['31.02.23 10:00', 'day_first', undefined],
    ['15.01.23', 'day_first', undefined],
  ])('%s read %s', (text, order, expected) => {
    const seconds = readTimestamp(text, order);
    expect(seconds === undefined ? undefined : new Date(seconds * 1000).toISOString().replace('.000', '')).toBe(expected);
  });

  it('counts days like the platform calendar, leap days included', () => {
    for (let year = 1999; year <= 2101; year += 1) {
      for (const [month, day] of [[1, 1], [2, 28], [2, 29], [3, 1], [12, 31]] as const) {
        const written = `${String(year)}-${String(month).padStart(2, '0')}-${String(day).padStart(2, '0')} 07:08`;
        const expected = new Date(Date.UTC(year, month - 1, day, 7, 8));
        const valid = expected.getUTCMonth() === month - 1;
        expect(readTimestamp(written, 'year_first')).toBe(valid ? expected.getTime() / 1000 : undefined);
      }
    }
  });

  it('gives Monday-first weekdays and hours', () => {
    for (const [time, weekday, hour] of [
      [Date.UTC(2023, 0, 16, 9, 5), 0, 9],
      [Date.UTC(1969, 11, 28, 23, 0), 6, 23],
    ] as const) {
      expect([weekdayOf(time / 1000), hourOf(time / 1000)]).toEqual([weekday, hour]);
    }
  });
});

describe('rhythmFigures', () => {
  it('times replies across midnight and leaves out gaps over a day', () => {
    const figures = rhythmFigures(dialogOf([
      ['Anna', '15.01.23 23:50', 'Still up?'],
      ['Ben', '16.01.23 00:10', 'Yes'],
      ['Ben', '16.01.23 00:11', 'Why?'],
      ['Anna', '16.01.23 00:41', 'Just asking'],
      ['Ben', '18.01.23 09:00', 'Sorry, busy days'],
    ]));
    expect(byName(figures.participants, 'Ben')).toMatchObject({ messages: 3, replies: 1, medianReplySeconds: 20 * 60, conversationStarts: 1 });
    expect(byName(figures.participants, 'Anna')).toMatchObject({ messages: 2, replies: 1, medianReplySeconds: 30 * 60, conversationStarts: 1 });
    expect(figures.conversations).toBe(2);
    // Ben wrote more, so his series comes first.
    expect(figures.series).toEqual(['p_Ben', 'p_Anna']);
    expect(figures.weeks.map((week) => week.counts)).toEqual([[0, 1], [3, 1]]);
    // Sunday 23:00 and Monday 00:00.
    expect(figures.heatmap[6]?.[23]).toBe(1);
    expect(figures.heatmap[0]?.[0]).toBe(3);
  });

  it('gives a participant who never answers no reply time', () => {
    const figures = rhythmFigures(dialogOf([
      ['Ben', '15.01.23 10:00', 'Here is the plan'],
      ['Anna', '15.01.23 10:05', 'Thanks'],
      ['Anna', '15.01.23 10:06', 'And?'],
    ]));
    expect(byName(figures.participants, 'Ben')).toMatchObject({ replies: 0, medianReplySeconds: undefined, conversationStarts: 1 });
    expect(byName(figures.participants, 'Anna')).toMatchObject({ replies: 1, medianReplySeconds: 300, conversationStarts: 0 });
  });

  it.each<[string, DialogImport, Record<string, unknown>]>([
    ['one message', dialogOf([['Anna', '15.01.23 10:00', 'Alone']]), { messages: 1, timedMessages: 1, conversations: 1, backwardSteps: 0 }],
    [
      'timestamps all equal',
      dialogOf([['Anna', '15.01.23 10:00', 'a'], ['Ben', '15.01.23 10:00', 'b'], ['Anna', '15.01.23 10:00', 'c']]),
      { conversations: 1, backwardSteps: 0 },
    ],
    [
      'timestamps out of order',
      dialogOf([['Anna', '15.01.23 10:00', 'a'], ['Ben', '14.01.23 10:00', 'b'], ['Anna', '14.01.23 10:30', 'c']]),
      { conversations: 1, backwardSteps: 1 },
    ],
    ['dates in the future', dialogOf([['Anna', '15.01.99 10:00', 'a'], ['Ben', '15.01.99 10:01', 'b']]), { timedMessages: 2, conversations: 1 }],
    ['impossible dates', dialogOf([['Anna', '31.02.23 10:00', 'a'], ['Ben', '15.01.23 10:01', 'bb']]), { messages: 2, timedMessages: 1 }],
  ])('builds what can be read from %s', (_case, dialog, expected) => {
    expect(rhythmFigures(dialog)).toMatchObject(expected);
  });

  it('times an answer of 0 for equal timestamps and skips a step back in time', () => {
    const equal = rhythmFigures(dialogOf([['Anna', '15.01.23 10:00', 'a'], ['Ben', '15.01.23 10:00', 'b']]));
    expect(byName(equal.participants, 'Ben')?.medianReplySeconds).toBe(0);
    const backwards = rhythmFigures(dialogOf([['Anna', '15.01.23 10:00', 'a'], ['Ben', '14.01.23 10:00', 'b']]));
    expect(byName(backwards.participants, 'Ben')?.replies).toBe(0);
  });

  it('counts message lengths per participant in characters', () => {
    const figures = rhythmFigures(dialogOf([['Anna', undefined, 'abc'], ['Anna', undefined, 'abcdefg'], ['Anna', undefined, 'ab'], ['Ben', undefined, '1234']]));
    expect(byName(figures.participants, 'Anna')).toMatchObject({ messages: 3, medianLength: 3, meanLength: 4 });
    expect(byName(figures.participants, 'Ben')).toMatchObject({ medianLength: 4 });
  });

  it('shows only counts for a dialog without times, and waits for the date order when it is undecided', () => {
    const plain = importDialog('Anna: hi\nBen: hello there', '', { deleteRawAfterAnalysis: true, redact: false });
    expect(rhythmFigures(plain)).toMatchObject({ untimed: 'none', timedMessages: 0, weeks: [], conversations: 0 });
    expect(rhythmFigures(plain).participants.map((entry) => entry.messages)).toEqual([1, 1]);

    const undecided = dialogOf([['Anna', '01.02.23 10:00', 'a'], ['Ben', '03.04.23 10:00', 'b']], 'undecided');
    expect(rhythmFigures(undecided)).toMatchObject({ untimed: 'undecided', timedMessages: 0 });
    const [first, last] = dateOrderSamples(undecided);
    expect(first?.written).toBe('01.02.23 10:00');
    expect(last?.written).toBe('03.04.23 10:00');
    expect(new Date((first?.dayFirst ?? 0) * 1000).toISOString()).toBe('2023-02-01T10:00:00.000Z');
    expect(new Date((first?.monthFirst ?? 0) * 1000).toISOString()).toBe('2023-01-02T10:00:00.000Z');

    const weekdays = (dialog: DialogImport) => rhythmFigures(dialog).heatmap.map((row) => row.reduce((sum, count) => sum + count, 0));
    const dayFirst = answerDateOrder(undecided, 'day_first');
    const monthFirst = answerDateOrder(undecided, 'month_first');
    expect(dayFirst.importReport).toMatchObject({ dateOrder: 'day_first', dateOrderBasis: 'chosen' });
    // 1 Feb and 3 Apr 2023 were a Wednesday and a Monday; 2 Jan and 4 Mar a Monday and a Saturday.
    expect(weekdays(dayFirst)).toEqual([1, 0, 1, 0, 0, 0, 0]);
    expect(weekdays(monthFirst)).toEqual([1, 0, 0, 0, 0, 1, 0]);
  });

  it('draws the five most active of 27 participants as series and the rest together', () => {
    const rows = Array.from({ length: 27 }, (_, index) =>
      Array.from({ length: 27 - index }, (__, n) => [`P${String(index)}`, `15.01.23 ${String(10 + (n % 10))}:${String(index + 10)}`, 'hi'] as const),
    ).flat();
    const figures = rhythmFigures(dialogOf(rows));
    expect(figures.series).toEqual(['p_P0', 'p_P1', 'p_P2', 'p_P3', 'p_P4']);
    expect(figures.others).toBe(22);
    expect(figures.participants).toHaveLength(27);
    const [week] = figures.weeks;
    expect(week?.counts).toEqual([27, 26, 25, 24, 23, rows.length - (27 + 26 + 25 + 24 + 23)]);
  });

  it('reads dialogs stored before import reports by their own dates', () => {
    const old = { ...dialogOf([['Anna', '1/15/23 10:00', 'a'], ['Ben', '1/15/23 10:05', 'b']]) };
    delete old.importReport;
    expect(rhythmFigures(old)).toMatchObject({ timedMessages: 2, untimed: undefined });
  });
});

describe('the median of the figures', () => {
  it.each([
    [[], undefined],
    [[7], 7],
    [[3, 1], 2],
    [[5, 1, 4], 4],
    [[2, 2, 2, 9], 2],
    [[10, 0, 7, 3, 3, 8], 5],
    [[0.5, 86_400, 1, 1], 1],
  ])('of %j is %s', (values, expected) => {
    expect(medianOf(new Float64Array(values))).toBe(expected);
  });

  it('agrees with the statistics library on many shuffled lists', () => {
    let seed = 12_345;
    const next = () => (seed = (seed * 1_103_515_245 + 12_345) % 2_147_483_648);
    for (let round = 0; round < 300; round++) {
      const values = Array.from({ length: 1 + (next() % 60) }, () => next() % 500);
      expect(medianOf(new Float64Array(values))).toBe(median(values));
    }
  });
});

