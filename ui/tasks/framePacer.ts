// Long work on the page's thread gives way once it has run for part of a
// frame, so the page keeps drawing and answering input while, say, a dialog
// of half a million messages is read.

import type { Pacer } from '../common/pacing';

/** A slice's share of a 60 Hz frame; the rest is left for style, layout and paint. */
export const SLICE_MS = 8;

interface Scheduler {
  readonly yield?: () => Promise<void>;
}

let channel: MessageChannel | undefined;
const waiting: (() => void)[] = [];

/**
 * Resolves in a new task, after whatever the page had waiting (a frame to
 * draw, input). A message to the page itself is not held back as timers are
 * (4 ms and more once they nest), so slices follow each other closely.
 */
function nextTask(): Promise<void> {
  const scheduler = (globalThis as { scheduler?: Scheduler }).scheduler;
  if (typeof scheduler?.yield === 'function') return scheduler.yield();
  if (channel === undefined) {
    channel = new MessageChannel();
    channel.port1.onmessage = () => waiting.shift()?.();
  }
  const { port2 } = channel;
  return new Promise((resolve) => {
    waiting.push(resolve);
    port2.postMessage(null);
  });
}

/** A pacer whose slices last `sliceMs` by the page's clock. */
export function framePacer(sliceMs = SLICE_MS, now: () => number = () => performance.now()): Pacer {
  let started = now();
  return {
    due: () => now() - started >= sliceMs,
    pause: async () => {
      await nextTask();
      started = now();
    },
  };
}
