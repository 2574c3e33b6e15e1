// Long work on the page's one thread, written as steps so that it can give way
// to drawing and input between them. Work is a generator that yields after
// each small piece; a driver runs it straight through, or hands the page back
// whenever a pacer says the current slice has had its time.

/** Work that yields between its pieces and returns its result at the end. */
export type Steps<Result> = Generator<void, Result, void>;

/** When long work gives way to the page, and how. */
export interface Pacer {
  /** Whether the slice running now has had its share; asked after each piece. */
  due(): boolean;
  /** Lets the page draw and handle input; resolves when the work may go on. */
  pause(): Promise<void>;
}

/** Runs the steps without a break, for callers that need the result at once. */
export function runSteps<Result>(steps: Steps<Result>): Result {
  for (;;) {
    const next = steps.next();
    if (next.done === true) return next.value;
  }
}

/**
 * Runs the steps, giving way whenever the pacer says so; without a pacer they
 * run without a break. The signal stops the work where it gives way.
 */
export async function runPaced<Result>(steps: Steps<Result>, pacer: Pacer | undefined, signal?: AbortSignal): Promise<Result> {
  if (pacer === undefined) return runSteps(steps);
  for (;;) {
    const next = steps.next();
    if (next.done === true) return next.value;
    if (pacer.due()) {
      await pacer.pause();
      signal?.throwIfAborted();
    }
  }
}

