import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { defaultAppData } from '../../document/defaults';
import { DocumentKeeper, SAVE_DELAY_MS } from '../../document/keeper';
import { FIXED_NOW } from '../../document/testFixtures';
import type { AppData } from '../../document/types';
import type { SnapshotReason, SnapshotStore } from '../../platform/snapshots';
import { StepRunner, UNDO_WINDOW_MS } from './stepRunner';

const withNote = (data: AppData, id: string): AppData => ({
  ...data,
  sessionEntries: [{ id, sessionId: 'desires', content: id, createdAt: FIXED_NOW.toISOString(), updatedAt: FIXED_NOW.toISOString() }, ...data.sessionEntries],
});
const deleteNote = (id: string) => (data: AppData): AppData => ({ ...data, sessionEntries: data.sessionEntries.filter((entry) => entry.id !== id) });
const noteIds = (data: AppData | undefined) => data?.sessionEntries.map((entry) => entry.id);

/** A keeper holding two notes, its saves recorded, and a snapshot store that records or refuses. */
async function setUp({ refuse }: { refuse?: string } = {}) {
  const saved: string[][] = [];
  const taken: SnapshotReason[] = [];
  const keeper = new DocumentKeeper({
    load: () => Promise.resolve(withNote(withNote(defaultAppData(FIXED_NOW), 'a'), 'b')),
    save: (data) => {
      saved.push(noteIds(data) ?? []);
      return Promise.resolve();
    },
    lifecycle: { onHide: () => () => undefined },
  });
  const snapshots: Pick<SnapshotStore, 'take'> = {
    take: (reason) => {
      taken.push(reason);
      return refuse === undefined ? Promise.resolve() : Promise.reject(new Error(refuse));
    },
  };
  keeper.start();
  await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
  saved.length = 0;
  const runner = new StepRunner({
    applyStep: (update, guard) => keeper.applyStep(update, guard),
    snapshots: snapshots as SnapshotStore,
  });
  const data = () => (keeper.state.status === 'ready' ? keeper.state.data : undefined);
  return { keeper, runner, saved, taken, data };
}

describe('StepRunner', () => {
  beforeEach(() => { vi.useFakeTimers(); });
  afterEach(() => { vi.useRealTimers(); });

  it('offers Undo for ten seconds: within them the note comes back, with changes made since kept', async () => {
    const { keeper, runner, taken, data } = await setUp();
    await runner.run('delete-note', deleteNote('a'));
    expect(noteIds(data())).toEqual(['b']);
    expect(taken).toEqual(['delete-note']);
    expect(runner.getSnapshot()).toEqual({ kind: 'undo', step: 'delete-note' });
    keeper.setData((current) => withNote(current, 'c'));
    await vi.advanceTimersByTimeAsync(UNDO_WINDOW_MS - 1);
    runner.undo();
    expect(noteIds(data())).toEqual(['c', 'b', 'a']);
    expect(runner.getSnapshot()).toBeUndefined();
  });

  it('ends the offer after ten seconds: the banner goes and Undo changes nothing', async () => {
    const { runner, saved, data } = await setUp();
    await runner.run('merge', deleteNote('a'));
    await vi.advanceTimersByTimeAsync(UNDO_WINDOW_MS);
    expect(runner.getSnapshot()).toBeUndefined();
    runner.undo();
    expect(noteIds(data())).toEqual(['b']);
    expect(saved).toEqual([['b']]);
  });

  it.each([
    ['kept', undefined, ['restored']],
    ['refused', 'No space left on device', ['b', 'a']],
  ])('lets go of a restored backup once its snapshot is %s, after taking back a refused one', async (_, refuse, expected) => {
    const { keeper, saved, data } = await setUp(refuse === undefined ? {} : { refuse });
    const released: boolean[] = [];
    const runner = new StepRunner({
      applyStep: async (update, guard) => {
        const handle = await keeper.applyStep(update, guard);
        return { ...handle, release: () => { released.push(true); handle.release(); } };
      },
      snapshots: { take: () => (refuse === undefined ? Promise.resolve() : Promise.reject(new Error(refuse))) } as unknown as SnapshotStore,
    });
    const restored = withNote({ ...defaultAppData(FIXED_NOW), sessionEntries: [] }, 'restored');
    const { kept } = await runner.run('restore-backup', () => restored);
    expect(released).toEqual([]);
    expect(await kept).toBe(refuse === undefined);
    await vi.advanceTimersByTimeAsync(0);
    expect(released).toEqual([true]);
    expect(noteIds(data())).toEqual(expected);
    expect(runner.getSnapshot()).toEqual(refuse === undefined ? undefined : { kind: 'notTaken', message: refuse });
    // Later changes are the document's own, not a record to replay.
    keeper.setData((current) => withNote(current, 'c'));
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
    expect(saved.at(-1)).toEqual(['c', ...expected]);
  });

  it('takes the step back and says why when the snapshot cannot be kept; nothing of it is saved', async () => {
    const { runner, saved, data } = await setUp({ refuse: 'No space left on device' });
    const { kept } = await runner.run('delete-dialog', deleteNote('a'));
    expect(await kept).toBe(false);
    expect(noteIds(data())).toEqual(['b', 'a']);
    expect(runner.getSnapshot()).toEqual({ kind: 'notTaken', message: 'No space left on device' });
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
    expect(saved.every((ids) => ids.includes('a'))).toBe(true);
  });

  it.each([
    ['delete-item', undefined, true],
    ['restore-backup', 'restore-backup', false],
  ] as const)('%s: snapshot %s, Undo offered: %s', async (kind, reason, offered) => {
    const { runner, taken } = await setUp();
    await runner.run(kind, deleteNote('a'));
    expect(taken).toEqual(reason === undefined ? [] : [reason]);
    expect(runner.getSnapshot()?.kind === 'undo').toBe(offered);
  });
});
