// The rhythm of a dialog, counted from its stored messages: who writes how
// much and how long, when (per week, per weekday and hour), how fast each
// answers and who starts again after a silence. Pure; nothing of it goes to
// the model.

import { quickselect } from 'd3-array';
import type { DialogImport } from '../../document/types';
import { dialogDates, hourOf, readTimestamp, weekdayOf, weekStart } from './timestamps';

/** Gaps longer than a day are no answer but a new start. */
export const LONGEST_REPLY_SECONDS = 86_400;
/** A message after at least six hours of silence starts a conversation. */
export const SILENCE_SECONDS = 6 * 3600;
/** Participants drawn as their own series; the rest are drawn together. */
export const SERIES_LIMIT = 5;

export interface ParticipantRhythm {
  readonly participantId: string;
  readonly messages: number;
  /** Length of a message in characters (UTF-16 code units), median and mean. */
  readonly medianLength: number;
  readonly meanLength: number;
  /** Answers counted: messages right after another participant's, within a day. */
  readonly replies: number;
  /** Undefined when the participant never answered within a day. */
  readonly medianReplySeconds: number | undefined;
  /** The first message of the dialog and messages after six hours of silence. */
  readonly conversationStarts: number;
}

/** One week with messages: its Monday 00:00 and the counts per series. */
export interface WeekCounts {
  readonly start: number;
  /** By series: the first `series.length` participants, then everyone else when `others` is set. */
  readonly counts: readonly number[];
}

export interface RhythmFigures {
  readonly messages: number;
  /** Messages whose time could be read. */
  readonly timedMessages: number;
  /** Why there are no time figures: no timestamps at all, or a date order still to be chosen. */
  readonly untimed: 'none' | 'undecided' | undefined;
  /** In the dialog's order of participants. */
  readonly participants: readonly ParticipantRhythm[];
  /** Participant ids with a series of their own, most messages first. */
  readonly series: readonly string[];
  /** How many participants share the last series; 0 when every one has their own. */
  readonly others: number;
  /** Weeks with at least one message, in time order. */
  readonly weeks: readonly WeekCounts[];
  /** Messages by weekday (0 Monday … 6 Sunday) and hour (0–23). */
  readonly heatmap: readonly (readonly number[])[];
  /** Consecutive messages whose time runs backwards; they count for no reply or silence. */
  readonly backwardSteps: number;
  readonly conversations: number;
  readonly firstTime: number | undefined;
  readonly lastTime: number | undefined;
}

function emptyHeatmap(): number[][] {
  return Array.from({ length: 7 }, () => Array.from({ length: 24 }, () => 0));
}

/** Series: the most active participants, in order of messages (ties by first appearance). */
function chooseSeries(participantIds: readonly string[], counts: readonly number[]): { series: string[]; others: number } {
  const active = participantIds.map((id, index) => ({ id, index, messages: counts[index] ?? 0 })).filter((entry) => entry.messages > 0);
  active.sort((a, b) => b.messages - a.messages || a.index - b.index);
  if (active.length <= SERIES_LIMIT + 1) return { series: active.map((entry) => entry.id), others: 0 };
  return { series: active.slice(0, SERIES_LIMIT).map((entry) => entry.id), others: active.length - SERIES_LIMIT };
}

/**
 * The figures of a dialog. Messages whose time cannot be read (no timestamp,
 * an impossible date, or a date order not yet chosen) count for numbers and
 * lengths only; time runs in the order of the messages, so a step backwards
 * is counted and skipped rather than read as an answer.
 */
export function rhythmFigures(dialog: DialogImport): RhythmFigures {
  const { parsedMessages: messages } = dialog;
  // Participants named by messages but missing from the list still count.
  const indexById = new Map<string, number>();
  const participantIds: string[] = [];
  const indexOf = (id: string): number => {
    let index = indexById.get(id);
    if (index === undefined) {
      index = participantIds.length;
      participantIds.push(id);
      indexById.set(id, index);
    }
    return index;
  };
  for (const participant of dialog.participants) indexOf(participant.id);

  const dates = dialogDates(dialog);
  const order = dates.kind === 'ordered' ? dates.order : undefined;
  // One slot per message, filled in a single pass and sorted out per
  // participant afterwards: half a million messages leave no garbage behind.
  const count = messages.length;
  const times = new Float64Array(count).fill(Number.NaN);
  const speaker = new Int32Array(count);
  const lengthAt = new Float64Array(count);
  const replyAt = new Float64Array(count).fill(Number.NaN);
  const messageCounts: number[] = [];
  const replyCounts: number[] = [];
  const starts: number[] = [];
  const heatmap = emptyHeatmap();
  let timedMessages = 0;
  let backwardSteps = 0;
  let conversations = 0;
  let previousTime = Number.NaN;
  let previousSpeaker = -1;
  let firstTime: number | undefined;
  let lastTime: number | undefined;

  for (let position = 0; position < count; position++) {
    const message = messages[position] as DialogImport['parsedMessages'][number];
    const who = indexOf(message.participantId);
    speaker[position] = who;
    messageCounts[who] = (messageCounts[who] ?? 0) + 1;
    lengthAt[position] = message.text.length;
    if (order === undefined || message.timestamp === undefined) continue;
    const time = readTimestamp(message.timestamp, order);
    if (time === undefined) continue;
    times[position] = time;
    timedMessages++;
    firstTime = firstTime === undefined ? time : Math.min(firstTime, time);
    lastTime = lastTime === undefined ? time : Math.max(lastTime, time);
    const row = heatmap[weekdayOf(time)] as number[];
    const hour = hourOf(time);
    row[hour] = (row[hour] ?? 0) + 1;
    const gap = time - previousTime;
    if (Number.isNaN(previousTime) || gap >= SILENCE_SECONDS) {
      starts[who] = (starts[who] ?? 0) + 1;
      conversations++;
    } else if (gap < 0) {
      backwardSteps++;
    }
    if (who !== previousSpeaker && previousSpeaker !== -1 && gap >= 0 && gap <= LONGEST_REPLY_SECONDS) {
      replyAt[position] = gap;
      replyCounts[who] = (replyCounts[who] ?? 0) + 1;
    }
    previousTime = time;
    previousSpeaker = who;
  }
  const lengths = perParticipant(lengthAt, speaker, messageCounts);
  const replies = perParticipant(replyAt, speaker, replyCounts);

  const { series, others } = chooseSeries(participantIds, messageCounts);
  return {
    messages: messages.length,
    timedMessages,
    untimed: timedMessages > 0 ? undefined : dates.kind === 'undecided' ? 'undecided' : 'none',
    participants: participantIds.map((participantId, index) => {
      const own = lengths[index] ?? new Float64Array(0);
      const answers = replies[index] ?? new Float64Array(0);
      return {
        participantId,
        messages: messageCounts[index] ?? 0,
        medianLength: medianOf(own) ?? 0,
        meanLength: own.length === 0 ? 0 : own.reduce((sum, length) => sum + length, 0) / own.length,
        replies: answers.length,
        medianReplySeconds: medianOf(answers),
        conversationStarts: starts[index] ?? 0,
      };
    }),
    series,
    others,
    weeks: weekCounts(times, speaker, seriesIndexes(series, others, participantIds, indexById), series.length + (others > 0 ? 1 : 0)),
    heatmap,
    backwardSteps,
    conversations,
    firstTime,
    lastTime,
  };
}

/**
 * The values of each participant's messages, in message order: `values` holds
 * one per message (NaN where a message has none), `counts` how many each
 * participant has.
 */
function perParticipant(values: Float64Array, speaker: Int32Array, counts: readonly (number | undefined)[]): Float64Array[] {
  const own = Array.from(counts, (size) => new Float64Array(size ?? 0));
  const filled = new Int32Array(own.length);
  for (let position = 0; position < values.length; position++) {
    const value = values[position] as number;
    if (Number.isNaN(value)) continue;
    const who = speaker[position] as number;
    const at = filled[who] as number;
    (own[who] as Float64Array)[at] = value;
    filled[who] = at + 1;
  }
  return own;
}

/**
 * The median of plain numbers, reordering them in place. The library's
 * `median` reads any iterable through a generator, which took close to half
 * of the figures' time on a long dialog; the numbers here are never missing.
 */
export function medianOf(values: Float64Array): number | undefined {
  if (values.length === 0) return undefined;
  const middle = (values.length - 1) >> 1;
  quickselect(values, middle);
  const lower = values[middle] as number;
  if (values.length % 2 === 1) return lower;
  let upper = Infinity;
  for (let index = middle + 1; index < values.length; index++) upper = Math.min(upper, values[index] as number);
  return lower + (upper - lower) / 2;
}

/** For each participant index, the series it is counted in. */
function seriesIndexes(series: readonly string[], others: number, participantIds: readonly string[], indexById: Map<string, number>): Int32Array {
  const bySeries = new Int32Array(participantIds.length).fill(others > 0 ? series.length : -1);
  series.forEach((id, seriesIndex) => {
    bySeries[indexById.get(id) ?? 0] = seriesIndex;
  });
  return bySeries;
}

function weekCounts(times: Float64Array, speaker: Int32Array, bySeries: Int32Array, width: number): WeekCounts[] {
  const weeks = new Map<number, number[]>();
  for (let position = 0; position < times.length; position++) {
    const time = times[position] as number;
    if (Number.isNaN(time)) continue;
    const start = weekStart(time);
    let counts = weeks.get(start);
    if (counts === undefined) {
      counts = Array.from({ length: width }, () => 0);
      weeks.set(start, counts);
    }
    const seriesIndex = bySeries[speaker[position] as number] as number;
    if (seriesIndex >= 0) counts[seriesIndex] = (counts[seriesIndex] ?? 0) + 1;
  }
  return [...weeks].sort(([a], [b]) => a - b).map(([start, counts]) => ({ start, counts }));
}

// The figures of a dialog are counted once per stored value: a page drawn
// again with the same dialog (a language switch, the export preview) reuses them.
const figuresOf = new WeakMap<DialogImport, RhythmFigures>();

export function cachedRhythmFigures(dialog: DialogImport): RhythmFigures {
  let figures = figuresOf.get(dialog);
  if (figures === undefined) {
    figures = rhythmFigures(dialog);
    figuresOf.set(dialog, figures);
  }
  return figures;
}
