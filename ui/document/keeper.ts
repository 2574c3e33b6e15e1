// Owns the in-memory document for the whole run: loads it once, applies
// updates, and writes the whole document 300 ms after the last change, or at
// once when the page is hidden. Framework-free; React reads it through
// `subscribe`/`getSnapshot` (see app/useDocument.ts).

import { failureMessage } from '../common/failure';
import type { AppData, DocumentUpdate } from './types';

export const SAVE_DELAY_MS = 300;

const noop = () => undefined;

export type DocumentState =
  | { readonly status: 'loading' }
  /** `saveError` holds the message of the last failed save until a save succeeds. */
  | { readonly status: 'ready'; readonly data: AppData; readonly saveError?: string }
  /** The load failed; nothing is applied or saved for the rest of the run. */
  | { readonly status: 'error'; readonly message: string };

/** The page notifications after which pending changes must be written at once. */
export interface PageLifecycle {
  /** Calls `listener` when the page is hidden or goes away; returns the unsubscribe. */
  onHide(listener: () => void): () => void;
}

/** Where the keeper loads from and saves to, and when the page goes away. */
export interface KeeperDependencies {
  readonly load: () => Promise<AppData>;
  readonly save: (data: AppData) => Promise<void>;
  readonly lifecycle: PageLifecycle;
}

/** A destructive step applied by `applyStep`. */
export interface StepHandle {
  /**
   * Settles with the step's guard: resolves once the step may be stored;
   * rejects with the guard's failure after the step was taken back.
   */
  readonly kept: Promise<void>;
  /**
   * Takes the step back: the document before it, with every change made
   * since applied again. False when the offer has ended or the document was
   * replaced meanwhile.
   */
  undo(): boolean;
  /** Ends the offer to undo; the step stays. */
  release(): void;
}

/** What the keeper remembers of the newest step while it can still be taken back. */
interface StepRecord {
  readonly previous: AppData;
  /** The updates applied since the step, in order. */
  readonly later: DocumentUpdate[];
  guarded: boolean;
  offered: boolean;
}

export class DocumentKeeper {
  private current: DocumentState = { status: 'loading' };
  private readonly listeners = new Set<() => void>();
  private readonly load: () => Promise<AppData>;
  private readonly save: (data: AppData) => Promise<void>;
  private readonly lifecycle: PageLifecycle;

  /** The newest document not yet handed to the backend. */
  private pending: AppData | undefined;
  private timer: ReturnType<typeof setTimeout> | undefined;
  private issuedSaves = 0;
  private newestSettledSave = 0;
  /** Settles once every save handed to the backend so far has answered. */
  private savesUnderWay: Promise<void> = Promise.resolve();
  /** The newest destructive step, while it can be taken back. */
  private step: StepRecord | undefined;
  /** Saves wait for this: the guard of a step (a snapshot of what is stored) not yet settled. */
  private guard: Promise<void> | undefined;
  /** Updates that arrived while the stored data was being removed; undefined when not removing. */
  private heldUpdates: DocumentUpdate[] | undefined;

  private running = false;
  private loadStarted = false;
  /** A load result that arrived while the keeper was stopped. */
  private heldLoadResult: DocumentState | undefined;
  private stopListening: (() => void) | undefined;

  constructor(dependencies: KeeperDependencies) {
    this.load = dependencies.load;
    this.save = dependencies.save;
    this.lifecycle = dependencies.lifecycle;
  }

  get state(): DocumentState {
    return this.current;
  }

  readonly getSnapshot = (): DocumentState => this.current;

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  /**
   * Starts the load on the first call and listens for the page being hidden.
   * Stopping and starting again (as React does with effects in development)
   * keeps the one load and its result.
   */
  start(): void {
    if (this.running) return;
    this.running = true;
    this.stopListening = this.lifecycle.onHide(() => void this.flush());
    if (!this.loadStarted) {
      this.loadStarted = true;
      void this.runLoad();
    } else if (this.heldLoadResult) {
      const result = this.heldLoadResult;
      this.heldLoadResult = undefined;
      this.finishLoad(result);
    }
  }

  /** Writes pending changes and stops listening; a load still running is not applied. */
  stop(): void {
    if (!this.running) return;
    this.running = false;
    this.stopListening?.();
    this.stopListening = undefined;
    void this.flush();
  }

  /** Applies an update to the document; ignored unless the document is ready. */
  readonly setData = (update: DocumentUpdate): void => {
    const state = this.current;
    if (state.status !== 'ready') return;
    if (this.heldUpdates) {
      this.heldUpdates.push(update);
      return;
    }
    const data = update(state.data);
    if (data === state.data) return;
    this.step?.later.push(update);
    this.publish({ ...state, data });
    this.schedule(data);
  };

  /**
   * Applies a destructive step at once, so the page never waits on its guard.
   * Changes made before it are handed over first; then `guard` runs once
   * every save handed over so far has settled, and the step's save and every
   * later one wait for it. When the guard fails, the step is taken back
   * (changes made since are kept) before anything of it is stored. A step
   * asked for while an earlier guard is still running is applied after it.
   */
  async applyStep(update: DocumentUpdate, guard?: () => Promise<void>): Promise<StepHandle> {
    while (this.guard) await this.guard.catch(() => undefined);
    const state = this.current;
    if (state.status !== 'ready' || this.heldUpdates) throw new Error('The document cannot be changed now.');
    const record: StepRecord = { previous: state.data, later: [], guarded: guard !== undefined, offered: true };
    let kept: Promise<void> = Promise.resolve();
    if (guard) {
      void this.flush();
      const running = this.savesUnderWay.then(guard);
      const settled = running.then(
        () => { this.endGuard(record, running); },
        () => {
          this.endGuard(record, running);
          this.takeBack(record, 'guard failed');
        },
      );
      this.guard = running;
      kept = settled.then(() => running);
    }
    this.step = record;
    const data = update(state.data);
    if (data !== state.data) {
      this.publish({ ...state, data });
      this.schedule(data);
    }
    return {
      kept,
      undo: () => record.offered && this.takeBack(record, 'undo'),
      release: () => {
        record.offered = false;
        if (!record.guarded && this.step === record) this.step = undefined;
      },
    };
  }

  /**
   * Hands the pending document over and resolves once every save handed over
   * so far has settled: after it, what is stored is what the page holds.
   * Never rejects.
   */
  readonly settle = async (): Promise<void> => {
    await this.flush();
    await this.savesUnderWay;
  };

  /**
   * Hands the pending document to the backend at once, or as soon as a
   * step's guard has settled. Never rejects.
   */
  readonly flush = (): Promise<void> => {
    const guard = this.guard;
    if (guard) {
      clearTimeout(this.timer);
      this.timer = undefined;
      return guard.then(noop, noop).then(this.flush);
    }
    clearTimeout(this.timer);
    this.timer = undefined;
    const snapshot = this.pending;
    if (!snapshot) return Promise.resolve();
    this.pending = undefined;
    // Saves are issued in snapshot order; the storage applies them in that order.
    this.issuedSaves += 1;
    const save = this.issuedSaves;
    const settled = this.save(snapshot).then(
      () => {
        this.settleSave(save, undefined);
      },
      (failure: unknown) => {
        this.settleSave(save, failureMessage(failure));
      },
    );
    this.savesUnderWay = Promise.all([this.savesUnderWay, settled]).then(() => undefined);
    return settled;
  };

  /**
   * Removes the stored data with `clear` and puts the document it answers in
   * place of the current one. No write of the old document may land after the
   * removal: the pending save is dropped, saves under way are awaited first,
   * and updates arriving meanwhile are held. When `clear` fails, the held
   * updates are applied, the document is saved again as it stands, and the
   * failure is passed on. With `savePending` the pending document is stored
   * first instead of dropped (a restore keeps what it replaces).
   */
  async replaceStored(clear: () => Promise<AppData>, { savePending = false } = {}): Promise<void> {
    if (this.current.status !== 'ready' || this.heldUpdates) throw new Error('The document cannot be replaced now.');
    if (savePending) void this.flush();
    clearTimeout(this.timer);
    this.timer = undefined;
    const dropped = this.pending;
    this.pending = undefined;
    const held: DocumentUpdate[] = [];
    this.heldUpdates = held;
    let fresh: AppData;
    try {
      while (this.guard) await this.guard.catch(() => undefined);
      await this.savesUnderWay;
      fresh = await clear();
    } catch (failure) {
      this.heldUpdates = undefined;
      this.keepAfterFailedClear(held, dropped !== undefined);
      throw failure;
    }
    this.heldUpdates = undefined;
    // No step can be taken back into a document that is gone.
    this.step = undefined;
    this.publish({ status: 'ready', data: fresh });
    this.schedule(fresh);
  }

  private endGuard(record: StepRecord, running: Promise<void>): void {
    if (this.guard === running) this.guard = undefined;
    record.guarded = false;
    if (!record.offered && this.step === record) this.step = undefined;
  }

  /**
   * The document before the step, with the changes since applied again.
   * After a failed guard nothing of the step was stored: without later
   * changes what is stored is that document already, and nothing is saved.
   */
  private takeBack(record: StepRecord, why: 'undo' | 'guard failed'): boolean {
    const state = this.current;
    if (this.step !== record || state.status !== 'ready') return false;
    this.step = undefined;
    const data = record.later.reduce((current, update) => update(current), record.previous);
    if (data !== state.data) this.publish({ ...state, data });
    if (why === 'guard failed' && record.later.length === 0) {
      clearTimeout(this.timer);
      this.timer = undefined;
      this.pending = undefined;
    } else if (data !== state.data) {
      this.schedule(data);
    }
    return true;
  }

  /**
   * Loads once more after a failed load, when what made it fail has been
   * dealt with (the key recovered, the unreadable file moved aside). Only
   * from the error state, so a document in hand is never replaced.
   */
  readonly reload = (): void => {
    if (this.current.status !== 'error' || !this.running) return;
    this.publish({ status: 'loading' });
    void this.runLoad();
  };

  private keepAfterFailedClear(held: readonly DocumentUpdate[], droppedSave: boolean): void {
    const state = this.current;
    if (state.status !== 'ready') return;
    const data = held.reduce((current, update) => update(current), state.data);
    if (data !== state.data) this.publish({ ...state, data });
    if (droppedSave || data !== state.data) this.schedule(data);
  }

  private async runLoad(): Promise<void> {
    let result: DocumentState;
    try {
      result = { status: 'ready', data: await this.load() };
    } catch (failure) {
      result = { status: 'error', message: failureMessage(failure) };
    }
    if (this.running) this.finishLoad(result);
    else this.heldLoadResult = result;
  }

  private finishLoad(result: DocumentState): void {
    this.publish(result);
    // The loaded document counts as a change: it is written back normalised.
    if (result.status === 'ready') this.schedule(result.data);
  }

  private schedule(data: AppData): void {
    this.pending = data;
    clearTimeout(this.timer);
    this.timer = setTimeout(() => void this.flush(), SAVE_DELAY_MS);
  }

  private settleSave(save: number, failure: string | undefined): void {
    // A late answer for an older save says nothing about the newer one.
    if (save < this.newestSettledSave) return;
    this.newestSettledSave = save;
    const state = this.current;
    if (state.status !== 'ready') return;
    if (failure !== undefined) this.publish({ ...state, saveError: failure });
    else if (state.saveError !== undefined) this.publish({ status: 'ready', data: state.data });
  }

  private publish(state: DocumentState): void {
    this.current = state;
    for (const listener of [...this.listeners]) listener();
  }
}
