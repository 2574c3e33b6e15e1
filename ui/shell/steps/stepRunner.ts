// Destructive steps (deleting a note, a dialog, a report or a Self Map item;
// merging duplicates; restoring a backup): each is applied at once, the
// desktop host keeps a snapshot of what is stored before the step's save, and
// for ten seconds a banner offers to undo it. Framework-free; the frame draws
// its notice (StepBanner.tsx).

import type { StepHandle } from '../../document/keeper';
import type { DocumentUpdate } from '../../document/types';
import { failureMessage } from '../../common/failure';
import type { SnapshotReason, SnapshotStore } from '../../platform/snapshots';

export type StepKind = 'delete-note' | 'delete-dialog' | 'delete-report' | 'delete-item' | 'merge' | 'restore-backup';

/** How long "Undo" is offered after a step. */
export const UNDO_WINDOW_MS = 10_000;

/**
 * The snapshot each step is kept behind. A single Self Map item is not worth
 * one: it would push older snapshots out of the twenty kept.
 */
const SNAPSHOT_BEFORE: Record<StepKind, SnapshotReason | undefined> = {
  'delete-note': 'delete-note',
  'delete-dialog': 'delete-dialog',
  'delete-report': 'delete-report',
  'delete-item': undefined,
  merge: 'merge',
  'restore-backup': 'restore-backup',
};

/** A restored backup is undone through its snapshot, not the banner. */
const UNDOABLE: ReadonlySet<StepKind> = new Set(['delete-note', 'delete-dialog', 'delete-report', 'delete-item', 'merge']);

export type StepNotice =
  | { readonly kind: 'undo'; readonly step: StepKind }
  /** The snapshot could not be kept: the step was taken back. */
  | { readonly kind: 'notTaken'; readonly message: string }
  | undefined;

export interface StepRunnerDependencies {
  readonly applyStep: (update: DocumentUpdate, guard?: () => Promise<void>) => Promise<StepHandle>;
  readonly snapshots?: SnapshotStore | undefined;
}

export class StepRunner {
  private notice: StepNotice;
  private offer: StepHandle | undefined;
  private timer: ReturnType<typeof setTimeout> | undefined;
  private readonly listeners = new Set<() => void>();

  constructor(private readonly dependencies: StepRunnerDependencies) {}

  readonly getSnapshot = (): StepNotice => this.notice;

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  /**
   * Applies the step. Resolves once it is applied, with whether it was
   * stored: false when its snapshot could not be kept and it was taken back.
   */
  readonly run = async (kind: StepKind, update: DocumentUpdate): Promise<{ readonly kept: Promise<boolean> }> => {
    const reason = SNAPSHOT_BEFORE[kind];
    const snapshots = this.dependencies.snapshots;
    const guard = reason && snapshots ? () => snapshots.take(reason) : undefined;
    const handle = await this.dependencies.applyStep(update, guard);
    this.endOffer();
    if (UNDOABLE.has(kind)) {
      this.offer = handle;
      this.timer = setTimeout(() => {
        if (this.offer === handle) this.show(undefined);
        this.endOffer();
      }, UNDO_WINDOW_MS);
      this.show({ kind: 'undo', step: kind });
    } else {
      // Nothing offers to undo it: once its snapshot has settled (a failed one
      // takes the step back first), the keeper need not hold on to the
      // document it replaced nor to the changes made since.
      const release = () => { handle.release(); };
      void handle.kept.then(release, release);
    }
    const kept = handle.kept.then(
      () => true,
      (failure: unknown) => {
        if (this.offer === handle || this.offer === undefined) this.endOffer();
        this.show({ kind: 'notTaken', message: failureMessage(failure) });
        return false;
      },
    );
    return { kept };
  };

  /** Takes the offered step back. */
  readonly undo = (): void => {
    this.offer?.undo();
    this.endOffer();
    this.show(undefined);
  };

  readonly dismiss = (): void => {
    this.endOffer();
    this.show(undefined);
  };

  private endOffer(): void {
    clearTimeout(this.timer);
    this.timer = undefined;
    this.offer?.release();
    this.offer = undefined;
  }

  private show(notice: StepNotice): void {
    this.notice = notice;
    for (const listener of [...this.listeners]) listener();
  }
}
