// Snapshots: copies of the encrypted data file that the desktop host keeps
// before every destructive step. Browser mode has none.

import type { Bridge } from './host';

/** The step a snapshot was kept before. */
export const SNAPSHOT_REASONS = ['restore-backup', 'restore-snapshot', 'merge', 'delete-note', 'delete-dialog', 'delete-report'] as const;
export type SnapshotReason = (typeof SNAPSHOT_REASONS)[number];

export interface SnapshotRecord {
  /** The file name, by which the host finds it. */
  readonly name: string;
  /** When it was kept: ISO 8601 UTC text. */
  readonly time: string;
  readonly reason: SnapshotReason;
  /** Bytes on disk. */
  readonly size: number;
}

/** A file in the snapshots folder that is not a readable snapshot of ours; left alone. */
export interface UnreadableSnapshot {
  readonly name: string;
  /** "damaged": named as ours but cut short or not a data file; "foreign": anything else. */
  readonly kind: 'damaged' | 'foreign';
}

export interface SnapshotListing {
  /** Newest first. */
  readonly snapshots: readonly SnapshotRecord[];
  readonly unreadable: readonly UnreadableSnapshot[];
}

export interface SnapshotStore {
  /** Keeps a copy of what is stored now; rejects with the host's message when it cannot. */
  take(reason: SnapshotReason): Promise<void>;
  list(): Promise<SnapshotListing>;
  /** The document text a snapshot holds, decrypted in memory only. */
  read(name: string): Promise<string>;
  /** Replaces the stored document by the snapshot (keeping the current one first); answers its text. */
  restore(name: string): Promise<string>;
  remove(name: string): Promise<void>;
}

const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === 'object' && value !== null && !Array.isArray(value);

/** Reads the host's listing, dropping any entry that does not have the expected shape. */
export function readListing(value: unknown): SnapshotListing {
  const body = isRecord(value) ? value : {};
  const snapshots = (Array.isArray(body.snapshots) ? body.snapshots : []).flatMap((entry: unknown): SnapshotRecord[] => {
    if (!isRecord(entry)) return [];
    const { name, time, reason, size } = entry;
    if (typeof name !== 'string' || typeof time !== 'string' || typeof size !== 'number') return [];
    if (!SNAPSHOT_REASONS.includes(reason as SnapshotReason)) return [];
    return [{ name, time, reason: reason as SnapshotReason, size }];
  });
  const unreadable = (Array.isArray(body.unreadable) ? body.unreadable : []).flatMap((entry: unknown): UnreadableSnapshot[] => {
    if (!isRecord(entry) || typeof entry.name !== 'string') return [];
    return [{ name: entry.name, kind: entry.kind === 'damaged' ? 'damaged' : 'foreign' }];
  });
  return { snapshots, unreadable };
}

/** The snapshot commands of the desktop host. */
export function hostSnapshots(bridge: Bridge): SnapshotStore {
  return {
    take: async (reason) => {
      await bridge.invoke('take_snapshot', { reason });
    },
    list: async () => readListing(await bridge.invoke('list_snapshots', {})),
    read: (name) => bridge.invoke('read_snapshot', { name }),
    restore: (name) => bridge.invoke('restore_snapshot', { name }),
    remove: async (name) => {
      await bridge.invoke('delete_snapshot', { name });
    },
  };
}
