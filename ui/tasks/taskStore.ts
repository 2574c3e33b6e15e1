// Long model work that outlives the page showing it: a reflection, a route
// summary, a dialog analysis in parts, a model download. Framework-free, like
// the document keeper: a task keeps its progress and result while the user
// moves between pages, commits document changes through the keeper's update
// function, and components subscribe to one task by its key.

import { isAbortError } from '../common/abort';
import { failureMessage } from '../common/failure';
import type { DocumentUpdate } from '../document/types';

export type TaskState<Progress = unknown, Result = unknown> =
  | { readonly status: 'running'; readonly progress?: Progress }
  | { readonly status: 'done'; readonly result: Result }
  | { readonly status: 'failed'; readonly message: string }
  /** Stopped; the last progress tells how far it had come. */
  | { readonly status: 'aborted'; readonly progress?: Progress };

export interface TaskContext<Progress> {
  /** Aborts when the task is aborted; hand it to `generate` and the transports. */
  readonly signal: AbortSignal;
  readonly reportProgress: (progress: Progress) => void;
  /** Applies a document change, unless the task was aborted or has ended. */
  readonly commit: (update: DocumentUpdate) => void;
}

export type TaskRun<Progress, Result> = (context: TaskContext<Progress>) => Promise<Result>;

/** The aborted state of a task, with the progress it last reported. */
function aborted(state: TaskState): TaskState {
  return state.status === 'running' && state.progress !== undefined ? { status: 'aborted', progress: state.progress } : { status: 'aborted' };
}

interface Entry {
  readonly controller: AbortController;
  state: TaskState;
}

export class TaskStore {
  private readonly entries = new Map<string, Entry>();
  private readonly listeners = new Map<string, Set<() => void>>();

  /** `update` is the keeper's single update function. */
  constructor(private readonly update: (change: DocumentUpdate) => void) {}

  /**
   * Runs `run` under `key`. While a task with that key is running, the call
   * does nothing and returns false; a finished one is replaced.
   */
  start<Progress, Result>(key: string, run: TaskRun<Progress, Result>): boolean {
    if (this.entries.get(key)?.state.status === 'running') return false;
    const controller = new AbortController();
    const entry: Entry = { controller, state: { status: 'running' } };
    this.entries.set(key, entry);
    const current = () => this.entries.get(key) === entry && entry.state.status === 'running';
    const context: TaskContext<Progress> = {
      signal: controller.signal,
      reportProgress: (progress) => {
        if (current()) this.settle(key, entry, { status: 'running', progress });
      },
      commit: (change) => {
        if (current() && !controller.signal.aborted) this.update(change);
      },
    };
    this.notify(key);
    void this.execute(key, entry, run, context);
    return true;
  }

  /** The task's state, or undefined when there is none under `key`. */
  get<Progress = unknown, Result = unknown>(key: string): TaskState<Progress, Result> | undefined {
    return this.entries.get(key)?.state as TaskState<Progress, Result> | undefined;
  }

  /** Calls `listener` whenever the task under `key` changes; returns the unsubscribe. */
  subscribe(key: string, listener: () => void): () => void {
    let set = this.listeners.get(key);
    if (!set) {
      set = new Set();
      this.listeners.set(key, set);
    }
    set.add(listener);
    return () => {
      set.delete(listener);
      if (set.size === 0) this.listeners.delete(key);
    };
  }

  /**
   * Stops a running task: it ends as aborted at once, keeping its last
   * progress, and commits nothing more. Its signal aborts, which stops the
   * model request under way.
   */
  abort(key: string): void {
    const entry = this.entries.get(key);
    if (entry?.state.status !== 'running') return;
    entry.controller.abort();
    this.settle(key, entry, aborted(entry.state));
  }

  /** Stops every running task, as `abort` does for one. */
  abortAll(): void {
    for (const key of [...this.entries.keys()]) this.abort(key);
  }

  /** Forgets a finished task once its result has been read; a running one stays. */
  clear(key: string): void {
    if (this.entries.get(key)?.state.status === 'running') return;
    if (this.entries.delete(key)) this.notify(key);
  }

  private async execute<Progress, Result>(
    key: string,
    entry: Entry,
    run: TaskRun<Progress, Result>,
    context: TaskContext<Progress>,
  ): Promise<void> {
    let outcome: TaskState;
    try {
      outcome = { status: 'done', result: await run(context) };
    } catch (failure) {
      outcome = isAbortError(failure) ? aborted(entry.state) : { status: 'failed', message: failureMessage(failure) };
    }
    if (this.entries.get(key) === entry && entry.state.status === 'running') this.settle(key, entry, outcome);
  }

  private settle(key: string, entry: Entry, state: TaskState): void {
    entry.state = state;
    this.notify(key);
  }

  private notify(key: string): void {
    for (const listener of [...(this.listeners.get(key) ?? [])]) listener();
  }
}
