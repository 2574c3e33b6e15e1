// A long dialog read in slices: the work waits at every break until the page
// lets it go on, no slice reads more than its share of messages, the report is
// the one the work in one go gives, and stopping at a break ends it.
import { describe, expect, it } from 'vitest';
import type { Pacer } from '../../common/pacing';
import { changedMembers } from '../../document/changedMembers';
import { defaultAppData, defaultSettings } from '../../document/defaults';
import type { AppData, DialogImport, DialogReport, DocumentUpdate, ParsedMessage } from '../../document/types';
import { TaskStore } from '../../tasks/taskStore';
import { ANALYSIS_TASK, startAnalysis } from '../screen/analysisTask';
import { analyzeDialog } from './analyzeDialog';
import { dialogOf, partAnswer, ScriptedProvider, transportTo } from './testing/fixtures';

/** The most messages any piece of the work reads before it offers a break. */
const LARGEST_PIECE = 4096;

/** A dialog whose messages note, by position, when their id or text is read. */
function watchedDialog(texts: readonly string[]): { dialog: DialogImport; read: Set<number> } {
  const read = new Set<number>();
  const plain = dialogOf(texts);
  const parsedMessages = plain.parsedMessages.map((message, index): ParsedMessage => {
    const { id, text, ...rest } = message;
    const watched = (value: string) => ({
      enumerable: true,
      get: () => {
        read.add(index);
        return value;
      },
    });
    return Object.defineProperties({ ...rest }, { id: watched(id), text: watched(text) }) as ParsedMessage;
  });
  return { dialog: { ...plain, parsedMessages }, read };
}

/**
 * Breaks after every piece. Each break notes how many messages were read
 * since the last one, and holds the work until `release` when holding.
 */
class SteppingPacer implements Pacer {
  readonly slices: number[] = [];
  private held: (() => void) | undefined;

  constructor(
    private readonly read: Set<number>,
    private readonly hold = false,
    private readonly onPause: () => void = () => undefined,
  ) {}

  due(): boolean {
    return true;
  }

  pause(): Promise<void> {
    this.endSlice();
    this.onPause();
    if (!this.hold) return Promise.resolve();
    return new Promise((resolve) => { this.held = resolve; });
  }

  /** A break the work takes without the pacer, such as waiting for the model. */
  endSlice(): void {
    this.slices.push(this.read.size);
    this.read.clear();
  }

  get waiting(): boolean {
    return this.held !== undefined;
  }

  release(): void {
    const resume = this.held;
    this.held = undefined;
    resume?.();
  }
}

/** A report without what is made anew each time (ids and the time). */
function comparable(report: DialogReport) {
  const ids = new Map<string, string>();
  return JSON.parse(
    JSON.stringify({ ...report, createdAt: '' }, (key, value: unknown) => {
      if (key !== 'id' && key !== 'sourceReportId') return value;
      const id = String(value);
      if (!ids.has(id)) ids.set(id, `id ${String(ids.size)}`);
      return ids.get(id);
    }),
  ) as unknown;
}

const PLAIN = Array.from({ length: 30_000 }, (_, index) => `an ordinary line number ${String(index)}`);
const mock = { ...defaultSettings(), provider: 'mock' };
const ollama = { ...defaultSettings(), provider: 'ollama' };

async function settle(): Promise<void> {
  for (let turn = 0; turn < 5; turn++) await new Promise((resolve) => setTimeout(resolve, 0));
}

describe('analysing a long dialog in slices', () => {
  it('the offline report reads every message in slices of bounded size and comes out as in one go', async () => {
    const { dialog, read } = watchedDialog(PLAIN);
    const pacer = new SteppingPacer(read);
    const paced = await analyzeDialog(dialog, ['conflict'], mock, transportTo(new ScriptedProvider([])), { pacer });
    const whole = await analyzeDialog(dialog, ['conflict'], mock, transportTo(new ScriptedProvider([])));
    expect(comparable(paced)).toEqual(comparable(whole));
    expect(Math.max(...pacer.slices)).toBeLessThanOrEqual(LARGEST_PIECE);
    // Reading the texts gives way every 1,024 messages, counting them every 4,096.
    expect(pacer.slices.length).toBeGreaterThanOrEqual(Math.floor(PLAIN.length / 1024) + Math.floor(PLAIN.length / 4096));
  });

  it('gives way more often when the messages are long', async () => {
    const { dialog, read } = watchedDialog(Array.from({ length: 40 }, () => 'x'.repeat(10_000)));
    const pacer = new SteppingPacer(read);
    await analyzeDialog(dialog, ['conflict'], mock, transportTo(new ScriptedProvider([])), { pacer });
    // About 16,000 characters a slice while the texts are scanned: two messages.
    expect(pacer.slices.slice(0, 20)).toEqual(Array.from({ length: 20 }, () => 2));
  });

  it('the model analysis splits and quotes a long dialog in slices, between its calls', async () => {
    const { dialog, read } = watchedDialog(PLAIN);
    const pacer = new SteppingPacer(read);
    const model = new ScriptedProvider([
      (prompt) => {
        pacer.endSlice();
        return partAnswer(prompt);
      },
    ]);
    const paced = await analyzeDialog(dialog, ['conflict'], ollama, transportTo(model), { pacer });
    const whole = await analyzeDialog(dialog, ['conflict'], ollama, transportTo(new ScriptedProvider([partAnswer])));
    expect(paced.source).toBe('llm');
    expect(comparable(paced)).toEqual(comparable(whole));
    expect(Math.max(...pacer.slices)).toBeLessThanOrEqual(LARGEST_PIECE);
    expect(pacer.slices.length).toBeGreaterThanOrEqual(Math.floor(PLAIN.length / LARGEST_PIECE));
  });

  it('holds the work at a break until the page lets it go on', async () => {
    const { dialog, read } = watchedDialog(PLAIN);
    const pacer = new SteppingPacer(read, true);
    const state = { done: false };
    const running = analyzeDialog(dialog, ['conflict'], mock, transportTo(new ScriptedProvider([])), { pacer }).then((report) => {
      state.done = true;
      return report;
    });
    await settle();
    expect(pacer.waiting).toBe(true);
    expect(pacer.slices).toHaveLength(1);
    expect(read.size).toBe(0);
    for (let breaks = 1; !state.done; breaks++) {
      expect(pacer.slices).toHaveLength(breaks);
      pacer.release();
      await settle();
    }
    expect((await running).source).toBe('heuristic');
  });

  it('stopping the task at a break ends the offline report there and stores nothing', async () => {
    let data: AppData = defaultAppData();
    const tasks = new TaskStore((update: DocumentUpdate) => { data = update(data); });
    const { dialog, read } = watchedDialog(PLAIN);
    const pacer = new SteppingPacer(read, false, () => {
      if (pacer.slices.length === 3) tasks.abort(ANALYSIS_TASK);
    });
    const start = { ...data, settings: mock };
    expect(startAnalysis(tasks, start, dialog, ['conflict'], transportTo(new ScriptedProvider([])), pacer)).toBe(true);
    await settle();
    expect(tasks.get(ANALYSIS_TASK)?.status).toBe('aborted');
    expect(pacer.slices).toHaveLength(3);
    expect(data.dialogReports).toEqual([]);
    expect(data.dialogs).toEqual([]);
  });

  it('writes the stored dialog\'s text for the next save in slices, and the save takes it as JSON.stringify writes it', async () => {
    let data: AppData = { ...defaultAppData(), settings: mock };
    const before = data;
    const tasks = new TaskStore((update: DocumentUpdate) => { data = update(data); });
    const { dialog, read } = watchedDialog(PLAIN);
    const pacer = new SteppingPacer(read);
    startAnalysis(tasks, data, { ...dialog, rawText: 'raw' }, ['conflict'], transportTo(new ScriptedProvider([])), pacer);
    await settle();
    expect(tasks.get(ANALYSIS_TASK)?.status).toBe('done');
    expect(Math.max(...pacer.slices)).toBeLessThanOrEqual(LARGEST_PIECE);
    // The report's reading and counting, then the text in pieces of 256 messages.
    expect(pacer.slices.length).toBeGreaterThanOrEqual(Math.floor(PLAIN.length / 1024) + Math.floor(PLAIN.length / 256));
    read.clear();
    const { members } = changedMembers(before, data);
    expect(read.size).toBe(0);
    expect(Object.fromEntries(members)).toMatchObject({ dialogs: JSON.stringify(data.dialogs), dialogReports: JSON.stringify(data.dialogReports) });
    expect(data.dialogs[0]?.rawText).toBeUndefined();
  });
});
