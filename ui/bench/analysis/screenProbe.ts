// Loaded into the page (Chromium or the desktop window) by screen.run.ts:
// imports a synthetic export through the Dialog Mirror's paste field, chooses
// the participant, and watches the page's thread while the analysis runs.
// Two probes: the gaps between animation frames, and the gaps between
// messages the probe keeps sending to the page itself, which is the longest
// time the page could not run a task of its own. Writes into local storage
// are timed too: browser mode keeps the document there.

import { buildHeuristicReport } from '../../dialogs/analysis/heuristicReport';
import { importDialog } from '../../dialogs/importDialog';
import { syntheticWhatsAppExport } from '../dialogs/syntheticExport';

/** Best times of the import of an export and of the offline report of the imported dialog, in this page's engine. */
export interface EngineFigures {
  readonly messages: number;
  readonly importMs: number;
  readonly reportMs: number;
  /** Posting the messages to another thread: the copy the page's thread makes before a worker could start. */
  readonly postMs: number;
}

export interface ThreadFigures {
  readonly frames: number;
  readonly longestFrameGap: number;
  readonly longestTaskGap: number;
  /** Gaps between the probe's tasks over one frame: when they ended (ms after the start) and how long they were. */
  readonly longGaps: readonly (readonly [at: number, gap: number])[];
  /** Long tasks (over 50 ms) where the engine reports them, else null. */
  readonly longTasks: readonly number[] | null;
  /**
   * The longest write into the page's local storage: in browser mode the
   * document is stored there, by one call that holds the thread until the
   * whole text is written. 0 when nothing was written.
   */
  readonly longestStorageWrite: number;
}

/** Sets a field's value so that React sees an input, as typing or pasting does. */
function enter(element: HTMLTextAreaElement | HTMLSelectElement, value: string, event: 'input' | 'change'): void {
  const prototype = element instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLSelectElement.prototype;
  Object.getOwnPropertyDescriptor(prototype, 'value')?.set?.call(element, value);
  element.dispatchEvent(new Event(event, { bubbles: true }));
}

function required(selector: string): Element {
  const element = document.querySelector(selector);
  if (element === null) throw new Error(`nothing at ${selector}`);
  return element;
}

let watching = false;
let frames = 0;
let lastFrame = 0;
let longestFrameGap = 0;
let lastTask = 0;
let longestTaskGap = 0;
let startedAt = 0;
let longGaps: [number, number][] = [];
let longTasks: number[] | null = null;
let observer: PerformanceObserver | undefined;
let longestStorageWrite = 0;

const setItem = Object.getOwnPropertyDescriptor(Storage.prototype, 'setItem')?.value as (this: Storage, key: string, value: string) => void;
Storage.prototype.setItem = function timedSetItem(this: Storage, key: string, value: string): void {
  const started = performance.now();
  try {
    setItem.call(this, key, value);
  } finally {
    if (watching) longestStorageWrite = Math.max(longestStorageWrite, performance.now() - started);
  }
};
const channel = new MessageChannel();

function onFrame(time: number): void {
  if (!watching) return;
  if (frames > 0) longestFrameGap = Math.max(longestFrameGap, time - lastFrame);
  lastFrame = time;
  frames++;
  requestAnimationFrame(onFrame);
}

channel.port1.onmessage = () => {
  if (!watching) return;
  const now = performance.now();
  const gap = now - lastTask;
  longestTaskGap = Math.max(longestTaskGap, gap);
  if (gap > 1000 / 60) longGaps.push([Math.round(now - startedAt), Math.round(gap)]);
  lastTask = now;
  channel.port2.postMessage(null);
};

const probe = {
  /** The offline report of an imported export against that import, best of `rounds`, each in one go. */
  engineFigures(count: number, rounds: number): EngineFigures {
    const text = syntheticWhatsAppExport(count);
    let importMs = Infinity;
    let reportMs = Infinity;
    let postMs = Infinity;
    let messages = 0;
    for (let round = 0; round < rounds; round++) {
      const started = performance.now();
      const dialog = importDialog(text, 'chat', { deleteRawAfterAnalysis: true, redact: true });
      const imported = performance.now();
      buildHeuristicReport({ ...dialog, userParticipantId: dialog.participants[0]?.id ?? '' }, ['conflict'], 'en');
      const reported = performance.now();
      const handOver = new MessageChannel();
      handOver.port1.postMessage(dialog.parsedMessages);
      postMs = Math.min(postMs, performance.now() - reported);
      handOver.port1.close();
      handOver.port2.close();
      importMs = Math.min(importMs, imported - started);
      reportMs = Math.min(reportMs, reported - imported);
      messages = dialog.parsedMessages.length;
    }
    return { messages, importMs, reportMs, postMs };
  },

  /**
   * Pastes an export of `count` messages into the import card and presses
   * "Parse locally", then empties the card again, so the text is not kept
   * alive beside the dialog. Answers the export's length.
   */
  importPasted(count: number): number {
    const text = syntheticWhatsAppExport(count);
    const field = required('.import-card textarea[name="paste"]') as HTMLTextAreaElement;
    enter(field, text, 'input');
    (required('.import-card .btn-primary') as HTMLButtonElement).click();
    // A long text is held by the card and shown by its size; its clear button empties it.
    const clear = document.querySelector<HTMLButtonElement>('.import-card .long-paste button');
    if (clear !== null) clear.click();
    else enter(field, '', 'input');
    return text.length;
  },

  /** Chooses the first participant of the preview as the user; answers its id. */
  chooseFirstParticipant(): string {
    const select = required('.preview-card select[name="participant"]') as HTMLSelectElement;
    const value = select.options[1]?.value ?? '';
    enter(select, value, 'change');
    return value;
  },

  start(): void {
    watching = true;
    frames = 0;
    longestFrameGap = 0;
    longestTaskGap = 0;
    longGaps = [];
    longestStorageWrite = 0;
    startedAt = performance.now();
    lastTask = startedAt;
    requestAnimationFrame(onFrame);
    channel.port2.postMessage(null);
    if (PerformanceObserver.supportedEntryTypes.includes('longtask')) {
      const seen: number[] = [];
      longTasks = seen;
      observer = new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) seen.push(entry.duration);
      });
      observer.observe({ type: 'longtask' });
    }
  },

  stop(): ThreadFigures {
    watching = false;
    observer?.disconnect();
    return { frames, longestFrameGap, longestTaskGap, longGaps, longTasks, longestStorageWrite };
  },
};

export type AnalysisScreenProbe = typeof probe;

declare global {
  interface Window {
    analysisScreenProbe?: AnalysisScreenProbe;
  }
}

window.analysisScreenProbe = probe;
