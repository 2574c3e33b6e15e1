import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DocumentKeeper, SAVE_DELAY_MS } from '../document/keeper';
import { clearAppData, loadAppData, saveAppData } from '../document/persistence';
import { MemoryBackend } from '../document/testBackends';
import { FIXED_NOW } from '../document/testFixtures';
import type { AppData } from '../document/types';
import { TaskStore } from '../tasks/taskStore';
import { replaceStoredFor } from './replaceStored';

const withNote = (content: string) => (data: AppData): AppData => ({
  ...data,
  sessionEntries: [{ id: `entry_${content}`, sessionId: 'desires', content, createdAt: FIXED_NOW.toISOString(), updatedAt: FIXED_NOW.toISOString() }, ...data.sessionEntries],
});

describe('replacing the stored document while model work runs', () => {
  beforeEach(() => { vi.useFakeTimers(); });
  afterEach(() => { vi.useRealTimers(); });

  it('stops the work, so its late result lands neither in the new document nor on disk', async () => {
    const backend = new MemoryBackend('encrypted');
    const keeper = new DocumentKeeper({
      load: () => loadAppData({ backend, now: FIXED_NOW }),
      save: (data) => saveAppData(data, backend),
      lifecycle: { onHide: () => () => undefined },
    });
    keeper.start();
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
    const tasks = new TaskStore(keeper.setData);
    let answer: () => void = () => undefined;
    tasks.start('reflection', async ({ commit }) => {
      await new Promise<void>((done) => { answer = done; });
      commit(withNote('old secret'));
    });
    keeper.setData(withNote('typed just before'));

    await replaceStoredFor(keeper, tasks)(() => clearAppData({ backend, now: FIXED_NOW }));
    answer();
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS * 3);

    expect(tasks.get('reflection')).toEqual({ status: 'aborted' });
    const shown = keeper.state.status === 'ready' ? keeper.state.data.sessionEntries : undefined;
    expect(shown).toEqual([]);
    // One write after the clear: the fresh document.
    expect(backend.calls.slice(backend.calls.lastIndexOf('clear'))).toEqual(['clear', 'save']);
    expect((JSON.parse(backend.text ?? '{}') as AppData).sessionEntries).toEqual([]);
  });
});
