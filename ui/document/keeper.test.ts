import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { defaultAppData } from './defaults';
import { DocumentKeeper, SAVE_DELAY_MS, type DocumentState, type PageLifecycle } from './keeper';
import { clearAppData, loadAppData, saveAppData } from './persistence';
import { MemoryBackend } from './testBackends';
import { FIXED_NOW } from './testFixtures';
import type { AppData } from './types';

class FakePage implements PageLifecycle {
  listeners = new Set<() => void>();
  onHide(listener: () => void) {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }
  hide() {
    for (const listener of this.listeners) listener();
  }
}

const rename = (provider: string) => (data: AppData): AppData => ({ ...data, settings: { ...data.settings, provider } });
const savedProviders = (backend: MemoryBackend) =>
  backend.savedTexts.map((text) => (JSON.parse(text) as AppData).settings.provider);

function setUp(storedText?: string) {
  const backend = new MemoryBackend('browser', storedText);
  const page = new FakePage();
  const keeper = new DocumentKeeper({
    load: () => loadAppData({ backend, now: FIXED_NOW }),
    save: (data) => saveAppData(data, backend),
    lifecycle: page,
  });
  return { backend, page, keeper };
}

/** A keeper whose first save (the write-back of the loaded document) is done. */
async function readyKeeper(storedText?: string) {
  const parts = setUp(storedText);
  parts.keeper.start();
  await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
  parts.backend.savedTexts.length = 0;
  return parts;
}

const readyData = (state: DocumentState) => (state.status === 'ready' ? state.data : undefined);

describe('DocumentKeeper', () => {
  beforeEach(() => { vi.useFakeTimers(); });
  afterEach(() => { vi.useRealTimers(); });

  it('loads, then writes the loaded document back once, 300 ms later', async () => {
    const { backend, keeper } = setUp();
    const seen: string[] = [];
    keeper.subscribe(() => seen.push(keeper.state.status));
    expect(keeper.state).toEqual({ status: 'loading' });
    keeper.start();
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS - 1);
    expect(readyData(keeper.state)).toEqual(defaultAppData(FIXED_NOW));
    expect(backend.savedTexts).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(backend.savedTexts).toEqual([JSON.stringify(readyData(keeper.state))]);
    expect(seen).toEqual(['ready']);
  });

  it('saves ten changes made 100 ms apart once, 300 ms after the last', async () => {
    const { backend, keeper } = await readyKeeper();
    const stringify = vi.spyOn(JSON, 'stringify');
    for (let change = 0; change < 10; change += 1) {
      keeper.setData(rename(`p${change}`));
      await vi.advanceTimersByTimeAsync(100);
    }
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS - 101);
    expect(backend.savedTexts).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(savedProviders(backend)).toEqual(['p9']);
    expect(stringify).toHaveBeenCalledTimes(1);
    stringify.mockRestore();
  });

  it('saves at once when the page is hidden, and not again when the timer would have fired', async () => {
    const { backend, page, keeper } = await readyKeeper();
    keeper.setData(rename('ollama'));
    await vi.advanceTimersByTimeAsync(100);
    page.hide();
    await vi.advanceTimersByTimeAsync(0);
    expect(savedProviders(backend)).toEqual(['ollama']);
    await vi.advanceTimersByTimeAsync(10 * SAVE_DELAY_MS);
    page.hide();
    expect(backend.savedTexts).toHaveLength(1);
  });

  it('ignores an update that returns the same document', async () => {
    const { backend, keeper } = await readyKeeper();
    keeper.setData((data) => data);
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
    expect(backend.savedTexts).toEqual([]);
  });

  it('sets saveError on a failed save and removes it after the next successful one', async () => {
    const { backend, keeper } = await readyKeeper();
    backend.failures.save = 'Could not write the data file.';
    keeper.setData(rename('a'));
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
    expect(keeper.state).toMatchObject({ status: 'ready', saveError: 'Could not write the data file.' });
    expect(readyData(keeper.state)?.settings.provider).toBe('a');

    // Not retried by itself; the next change writes everything.
    await vi.advanceTimersByTimeAsync(10 * SAVE_DELAY_MS);
    delete backend.failures.save;
    keeper.setData(rename('b'));
    expect(keeper.state).toHaveProperty('saveError');
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
    expect(keeper.state).not.toHaveProperty('saveError');
    expect(savedProviders(backend)).toEqual(['b']);
  });

  it('issues saves in snapshot order and judges saveError by the newest one to answer', async () => {
    const { backend, keeper } = await readyKeeper();
    backend.holdSaves = true;
    keeper.setData(rename('older'));
    void keeper.flush();
    keeper.setData(rename('newer'));
    void keeper.flush();
    const [older, newer] = backend.heldSaves;
    expect([older, newer].map((save) => (JSON.parse(save?.text ?? '{}') as AppData).settings.provider)).toEqual(['older', 'newer']);
    newer?.succeed();
    older?.fail('late failure');
    await vi.advanceTimersByTimeAsync(0);
    expect(keeper.state).not.toHaveProperty('saveError');
  });

  it('settles only once every save handed over has answered, the pending one included', async () => {
    const { backend, keeper } = await readyKeeper();
    backend.holdSaves = true;
    keeper.setData(rename('first'));
    void keeper.flush();
    keeper.setData(rename('pending'));
    let settled = false;
    void keeper.settle().then(() => { settled = true; });
    await vi.advanceTimersByTimeAsync(0);
    const [first, pending] = backend.heldSaves;
    expect(backend.heldSaves).toHaveLength(2);
    pending?.succeed();
    await vi.advanceTimersByTimeAsync(0);
    expect(settled).toBe(false);
    first?.succeed();
    await vi.advanceTimersByTimeAsync(0);
    expect(settled).toBe(true);
  });

  describe('destructive steps', () => {
    /** A guard (the snapshot) that records when it ran and answers when told. */
    function heldGuard(backend: MemoryBackend) {
      let answer: (failure?: string) => void = () => undefined;
      const guard = vi.fn(() => {
        backend.calls.push('guard');
        return new Promise<void>((resolve, reject) => {
          answer = (failure) => { if (failure === undefined) resolve(); else reject(new Error(failure)); };
        });
      });
      return { guard, answer: (failure?: string) => { answer(failure); } };
    }

    it('applies the step at once, and stores it only after the guard, which runs once the earlier changes are stored', async () => {
      const { backend, keeper } = await readyKeeper();
      keeper.setData(rename('before'));
      const { guard, answer } = heldGuard(backend);
      const step = await keeper.applyStep(rename('step'));
      expect(readyData(keeper.state)?.settings.provider).toBe('step');
      step.release();
      const guarded = await keeper.applyStep(rename('guarded'), guard);
      expect(readyData(keeper.state)?.settings.provider).toBe('guarded');
      keeper.setData(rename('after'));
      await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS * 5);
      // What came before the guarded step is stored, then the guard runs; nothing after it is stored yet.
      expect(backend.calls.slice(-2)).toEqual(['save', 'guard']);
      expect(savedProviders(backend)).toEqual(['step']);
      answer();
      await guarded.kept;
      await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
      expect(savedProviders(backend)).toEqual(['step', 'after']);
    });

    it('takes the step back, keeping the changes made since, and stores nothing of it when the guard fails', async () => {
      const { backend, keeper } = await readyKeeper();
      const { guard, answer } = heldGuard(backend);
      const step = await keeper.applyStep((data) => ({ ...data, sessionEntries: [] , settings: { ...data.settings, provider: 'step' } }), guard);
      keeper.setData((data) => ({ ...data, settings: { ...data.settings, ollamaModel: 'typed meanwhile' } }));
      await vi.advanceTimersByTimeAsync(0);
      answer('No space left on device');
      await expect(step.kept).rejects.toThrow('No space left on device');
      const data = readyData(keeper.state);
      expect(data?.settings.provider).toBe(defaultAppData(FIXED_NOW).settings.provider);
      expect(data?.settings.ollamaModel).toBe('typed meanwhile');
      expect(step.undo()).toBe(false);
      await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
      expect(savedProviders(backend)).toEqual([defaultAppData(FIXED_NOW).settings.provider]);
    });

    it('saves nothing at all when the guard fails and nothing changed since: what is stored is already right', async () => {
      const { backend, keeper } = await readyKeeper();
      const { guard, answer } = heldGuard(backend);
      const step = await keeper.applyStep(rename('step'), guard);
      await vi.advanceTimersByTimeAsync(0);
      answer('No space left on device');
      await expect(step.kept).rejects.toThrow('No space left on device');
      await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS * 3);
      expect(backend.savedTexts).toEqual([]);
      expect(readyData(keeper.state)?.settings.provider).toBe('mock');
    });

    it('undoes a step while it is offered, keeping later changes, and not once the offer ended or the document was replaced', async () => {
      const { keeper } = await readyKeeper();
      const step = await keeper.applyStep(rename('step'));
      keeper.setData((data) => ({ ...data, settings: { ...data.settings, ollamaModel: 'later' } }));
      expect(step.undo()).toBe(true);
      expect(readyData(keeper.state)?.settings).toMatchObject({ provider: 'mock', ollamaModel: 'later' });
      expect(step.undo()).toBe(false);

      const released = await keeper.applyStep(rename('released'));
      released.release();
      expect(released.undo()).toBe(false);

      const replaced = await keeper.applyStep(rename('replaced'));
      await keeper.replaceStored(() => Promise.resolve(defaultAppData(FIXED_NOW)));
      expect(replaced.undo()).toBe(false);
    });
  });

  describe('replacing the stored document', () => {
    /** A clear that removes the stored text and answers a document named `fresh`, once released. */
    function clearing(backend: MemoryBackend) {
      let release: () => void = () => undefined;
      const released = new Promise<void>((done) => { release = done; });
      const clear = vi.fn(async () => {
        await released;
        await clearAppData({ backend, now: FIXED_NOW });
        return rename('fresh')(defaultAppData(FIXED_NOW));
      });
      return { clear, release: () => { release(); } };
    }

    it('writes nothing of the old document after the clear: the pending save is dropped, one under way awaited, late updates held', async () => {
      const { backend, keeper } = await readyKeeper();
      backend.holdSaves = true;
      keeper.setData(rename('under way'));
      void keeper.flush();
      keeper.setData(rename('pending'));
      const { clear, release } = clearing(backend);
      const replaced = keeper.replaceStored(clear);
      keeper.setData(rename('late'));
      await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS * 3);
      // The clear waits for the save already handed to the storage.
      expect(clear).not.toHaveBeenCalled();
      backend.holdSaves = false;
      backend.heldSaves[0]?.succeed();
      await vi.advanceTimersByTimeAsync(0);
      expect(clear).toHaveBeenCalledOnce();
      release();
      await replaced;
      await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS * 3);
      expect(backend.calls.slice(-3)).toEqual(['save', 'clear', 'save']);
      expect(savedProviders(backend)).toEqual(['under way', 'fresh']);
      expect(readyData(keeper.state)?.settings.provider).toBe('fresh');
    });

    it('keeps and saves the document with the updates that came meanwhile when the clear fails', async () => {
      const { backend, keeper } = await readyKeeper();
      backend.failures.clear = 'The key could not be removed.';
      keeper.setData(rename('pending'));
      const { clear, release } = clearing(backend);
      const replaced = keeper.replaceStored(clear);
      keeper.setData(rename('late'));
      release();
      await expect(replaced).rejects.toThrow('The key could not be removed.');
      await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
      expect(savedProviders(backend)).toEqual(['late']);
      expect(readyData(keeper.state)?.settings.provider).toBe('late');
    });
  });

  it('ignores updates while loading', async () => {
    let finishLoad: (data: AppData) => void = () => undefined;
    const save = vi.fn(() => Promise.resolve());
    const keeper = new DocumentKeeper({
      load: () => new Promise((resolve) => { finishLoad = resolve; }),
      save,
      lifecycle: new FakePage(),
    });
    keeper.start();
    keeper.setData(rename('lost'));
    finishLoad(defaultAppData(FIXED_NOW, 'en'));
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
    expect(readyData(keeper.state)?.settings.provider).toBe('mock');
    expect(save).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['unreadable stored text', 'not json', /^The stored data is not valid JSON: /],
    ['a newer schema', '{"version":3}', /^This data was written by a newer Nivra \(schema 3\)/],
  ])('after a failed load (%s) applies nothing and saves nothing, ever', async (_label, text, message) => {
    const { backend, page, keeper } = setUp(text);
    keeper.start();
    await vi.advanceTimersByTimeAsync(0);
    expect(keeper.state).toMatchObject({ status: 'error', message: expect.stringMatching(message) as unknown });
    keeper.setData(rename('ollama'));
    page.hide();
    await keeper.flush();
    await vi.advanceTimersByTimeAsync(60_000);
    keeper.stop();
    expect(keeper.state.status).toBe('error');
    expect(backend.calls).toEqual(['load']);
    expect(backend.text).toBe(text);
  });

  it('loads again after a failed load, then saves as usual; never replaces a document in hand', async () => {
    const { backend, keeper } = setUp('not json');
    keeper.start();
    await vi.advanceTimersByTimeAsync(0);
    expect(keeper.state.status).toBe('error');
    backend.text = JSON.stringify({ settings: { provider: 'ollama' } });
    keeper.reload();
    expect(keeper.state.status).toBe('loading');
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
    expect(keeper.state).toMatchObject({ status: 'ready', data: { settings: { provider: 'ollama' } } });
    expect(savedProviders(backend)).toEqual(['ollama']);

    keeper.setData(rename('mock'));
    keeper.reload();
    expect(keeper.state).toMatchObject({ status: 'ready', data: { settings: { provider: 'mock' } } });
    expect(backend.calls.filter((call) => call === 'load')).toHaveLength(2);
  });

  it('turns a failure that is not an Error into its text', async () => {
    const keeper = new DocumentKeeper({
      // eslint-disable-next-line @typescript-eslint/prefer-promise-reject-errors
      load: () => Promise.reject('The keyring is locked.'),
      save: () => Promise.resolve(),
      lifecycle: new FakePage(),
    });
    keeper.start();
    await vi.advanceTimersByTimeAsync(0);
    expect(keeper.state).toEqual({ status: 'error', message: 'The keyring is locked.' });
  });

  it('drops the load result when stopped before the load finished, and never saves', async () => {
    const { backend, page, keeper } = setUp();
    keeper.start();
    keeper.stop();
    await vi.advanceTimersByTimeAsync(10 * SAVE_DELAY_MS);
    expect(keeper.state).toEqual({ status: 'loading' });
    expect(backend.calls).toEqual(['load']);
    expect(page.listeners.size).toBe(0);
  });

  it('survives a stop and start before the load finished with one load', async () => {
    const { backend, keeper } = setUp();
    keeper.start();
    keeper.stop();
    keeper.start();
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
    expect(keeper.state.status).toBe('ready');
    expect(backend.calls).toEqual(['load', 'save']);
  });

  it('writes pending changes when stopped and stops listening to the page', async () => {
    const { backend, page, keeper } = await readyKeeper();
    keeper.setData(rename('last'));
    keeper.stop();
    await vi.advanceTimersByTimeAsync(0);
    expect(savedProviders(backend)).toEqual(['last']);
    expect(page.listeners.size).toBe(0);
  });

  it('in desktop mode moves a browser copy in and saves every change to the encrypted store', async () => {
    const encrypted = new MemoryBackend('encrypted');
    const browserCopy = new MemoryBackend('browser', JSON.stringify({ version: 2, settings: { provider: 'ollama' } }));
    const keeper = new DocumentKeeper({
      load: () => loadAppData({ backend: encrypted, browserCopy, now: FIXED_NOW }),
      save: (data) => saveAppData(data, encrypted),
      lifecycle: new FakePage(),
    });
    keeper.start();
    await vi.advanceTimersByTimeAsync(0);
    expect(readyData(keeper.state)?.settings.provider).toBe('ollama');
    expect(browserCopy.text).toBeUndefined();
    keeper.setData(rename('mock'));
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
    expect(encrypted.calls).toEqual(['load', 'save', 'save']);
    expect(encrypted.text).toBe(JSON.stringify(readyData(keeper.state)));
  });
});
