import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { abortable } from '../common/abort';
import { defaultAppData } from '../document/defaults';
import { DocumentKeeper } from '../document/keeper';
import { FIXED_NOW } from '../document/testFixtures';
import type { AppData } from '../document/types';
import { TaskStore, type TaskContext } from './taskStore';

const STEP_MS = 1_000;

/** A keeper already holding a document, and every save it issues. */
async function readyKeeper() {
  const saved: AppData[] = [];
  const keeper = new DocumentKeeper({
    load: () => Promise.resolve(defaultAppData(FIXED_NOW)),
    save: (data) => { saved.push(data); return Promise.resolve(); },
    lifecycle: { onHide: () => () => undefined },
  });
  keeper.start();
  await vi.advanceTimersByTimeAsync(0);
  return keeper;
}

const withProvider = (provider: string) => (data: AppData): AppData => ({ ...data, settings: { ...data.settings, provider } });
const provider = (keeper: DocumentKeeper) => (keeper.state.status === 'ready' ? keeper.state.data.settings.provider : undefined);

/** Work in `parts` steps of one second each, reporting "part k of m" and committing its result at the end. */
function analysis(parts: number, result: string) {
  return async ({ signal, reportProgress, commit }: TaskContext<{ part: number; parts: number }>) => {
    for (let part = 1; part <= parts; part += 1) {
      reportProgress({ part, parts });
      await abortable(new Promise((resolve) => setTimeout(resolve, STEP_MS)), signal);
    }
    commit(withProvider(result));
    return result;
  };
}

describe('TaskStore', () => {
  beforeEach(() => { vi.useFakeTimers(); });
  afterEach(() => { vi.useRealTimers(); });

  it('keeps progress and the result for a subscriber that comes back, and commits once', async () => {
    const keeper = await readyKeeper();
    const update = vi.fn(keeper.setData);
    const store = new TaskStore(update);
    const firstPage = vi.fn();
    const stopFirst = store.subscribe('dialog', firstPage);
    expect(store.start('dialog', analysis(3, 'ollama'))).toBe(true);
    await vi.advanceTimersByTimeAsync(STEP_MS);
    expect(store.get('dialog')).toEqual({ status: 'running', progress: { part: 2, parts: 3 } });
    // The user leaves the page: its subscription ends, the task goes on.
    stopFirst();
    expect(store.start('dialog', analysis(3, 'other'))).toBe(false);
    await vi.advanceTimersByTimeAsync(STEP_MS);
    const secondPage = vi.fn();
    store.subscribe('dialog', secondPage);
    expect(store.get('dialog')).toEqual({ status: 'running', progress: { part: 3, parts: 3 } });
    await vi.advanceTimersByTimeAsync(STEP_MS);
    expect(store.get('dialog')).toEqual({ status: 'done', result: 'ollama' });
    expect(secondPage).toHaveBeenCalled();
    expect(update).toHaveBeenCalledTimes(1);
    expect(provider(keeper)).toBe('ollama');
    // The result stays until it is cleared.
    await vi.advanceTimersByTimeAsync(10 * STEP_MS);
    expect(store.get('dialog')?.status).toBe('done');
    store.clear('dialog');
    expect(store.get('dialog')).toBeUndefined();
  });

  it('ends an aborted task at once; it commits nothing and a late answer is dropped', async () => {
    const keeper = await readyKeeper();
    const store = new TaskStore(keeper.setData);
    let answer: (text: string) => void = () => undefined;
    let seenSignal: AbortSignal | undefined;
    store.start('reflection', async ({ signal, commit }) => {
      seenSignal = signal;
      const text = await new Promise<string>((resolve) => { answer = resolve; });
      // A run that ignores its signal still cannot change the document.
      commit(withProvider(text));
      return text;
    });
    store.abort('reflection');
    expect(seenSignal?.aborted).toBe(true);
    expect(store.get('reflection')).toEqual({ status: 'aborted' });
    answer('late');
    await vi.advanceTimersByTimeAsync(0);
    expect(store.get('reflection')).toEqual({ status: 'aborted' });
    expect(provider(keeper)).toBe('mock');
  });

  it('aborts the signal handed to work that honours it', async () => {
    const store = new TaskStore(() => undefined);
    store.start('summary', analysis(5, 'x'));
    await vi.advanceTimersByTimeAsync(STEP_MS);
    store.abort('summary');
    await vi.advanceTimersByTimeAsync(10 * STEP_MS);
    // How far it had come stays with it: "stopped after part 2 of 5".
    expect(store.get('summary')).toEqual({ status: 'aborted', progress: { part: 2, parts: 5 } });
  });

  it('keeps a failure message, and a new start replaces a finished task', async () => {
    const store = new TaskStore(() => undefined);
    store.start('download', () => Promise.reject(new Error('Download failed: disk full')));
    await vi.advanceTimersByTimeAsync(0);
    expect(store.get('download')).toEqual({ status: 'failed', message: 'Download failed: disk full' });
    expect(store.start('download', () => Promise.resolve(42))).toBe(true);
    await vi.advanceTimersByTimeAsync(0);
    expect(store.get('download')).toEqual({ status: 'done', result: 42 });
  });

  it('tells only the subscribers of the changed task', async () => {
    const store = new TaskStore(() => undefined);
    const other = vi.fn();
    store.subscribe('other', other);
    store.start('mine', () => Promise.resolve(1));
    await vi.advanceTimersByTimeAsync(0);
    expect(other).not.toHaveBeenCalled();
  });
});
