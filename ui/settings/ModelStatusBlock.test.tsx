// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { textsFor, type TextTable } from '../i18n/languages';
import type { PullProgress } from '../model/transport';
import { browserPlatform, desktopPlatform } from '../platform/createPlatform';
import type { DesktopHost } from '../platform/host';
import type { Platform } from '../platform/platform';
import { PlatformProvider } from '../platform/PlatformContext';
import { TextsProvider } from '../shell/texts';
import { TasksProvider } from '../tasks/TasksContext';
import { TaskStore } from '../tasks/taskStore';
import { ModelStatusBlock } from './ModelStatusBlock';
const ENDPOINT = 'http://127.0.0.1:11434';
const en = textsFor('en');

interface Deferred {
  resolve: (value: unknown) => void;
  reject: (reason: Error) => void;
}

/** A desktop host whose pull stays open until the test finishes (or stops) it. */
function fakeHost(installed: string[]) {
  const listeners = new Set<(event: { event: string; payload: unknown }) => void>();
  const pulls: (Deferred & { id: string })[] = [];
  const cancelled: string[] = [];
  const host: DesktopHost = {
    invoke(command, args) {
      const { request_id: id } = args as { request_id: string };
      if (command === 'ollama_models') return Promise.resolve(installed.map((name) => ({ name, size: 1 })));
      if (command === 'ollama_pull') return new Promise((resolve, reject) => pulls.push({ resolve, reject, id }));
      if (command === 'ollama_cancel') {
        cancelled.push(id);
        pulls.find((pull) => pull.id === id)?.resolve({ stopped: true });
        return Promise.resolve(true);
      }
      return Promise.reject(new Error(`unexpected ${command}`));
    },
    listen(_event, handler) {
      listeners.add(handler);
      return () => listeners.delete(handler);
    },
  };
  // Progress of the latest download, as the host sends it: with its request id.
  const emit = (payload: PullProgress) => {
    for (const listener of listeners) listener({ event: 'ollama-pull-progress', payload: { ...payload, request_id: pulls.at(-1)?.id } });
  };
  return { host, listeners, pulls, cancelled, emit };
}

function blockTree(model: string, platform: Platform, store: TaskStore, texts: TextTable = textsFor('en')) {
  return (
    <PlatformProvider platform={platform}>
      <TasksProvider store={store}>
        <TextsProvider texts={texts}>
          <ModelStatusBlock endpoint={ENDPOINT} model={model} />
        </TextsProvider>
      </TasksProvider>
    </PlatformProvider>
  );
}

function renderBlock(model: string, platform: Platform = browserPlatform(), store = new TaskStore(() => undefined)) {
  return render(blockTree(model, platform, store));
}

const checkButton = () => screen.getByRole('button', { name: /Check model|Checking…/ });

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

describe('ModelStatusBlock in the desktop host', () => {
  it('checks, downloads a missing model with progress and ends installed', async () => {
    const { host, listeners, pulls, emit } = fakeHost(['other:1b']);
    renderBlock('mistral-nemo', desktopPlatform(host));
    const status = screen.getByRole('status');
    expect(status.getAttribute('aria-live')).toBe('polite');

    fireEvent.click(checkButton());
    expect(await screen.findByText('Ollama is running, but mistral-nemo is not installed yet.')).toBeTruthy();
    expect(screen.queryByText(/Run “ollama pull/)).toBeNull();

    fireEvent.click(screen.getByRole('button', { name: 'Download mistral-nemo' }));
    const bar = await screen.findByRole('progressbar', { name: 'Downloading mistral-nemo' });
    expect(bar.hasAttribute('value')).toBe(false);
    expect(screen.getByText('Starting download…')).toBeTruthy();
    expect((checkButton() as HTMLButtonElement).disabled).toBe(true);
    expect(screen.queryByRole('button', { name: 'Download mistral-nemo' })).toBeNull();

    act(() => {
      emit({ model: 'mistral-nemo', status: 'pulling manifest', completed: null, total: null });
    });
    expect(screen.getByText('pulling manifest')).toBeTruthy();
    act(() => {
      emit({ model: 'mistral-nemo', status: 'downloading', completed: 250, total: 1000 });
    });
    expect(screen.getByText('downloading · 25%')).toBeTruthy();
    expect(screen.getByRole('progressbar').getAttribute('value')).toBe('25');

    await act(async () => {
      pulls[0]?.resolve(null);
      await Promise.resolve();
    });
    expect(await screen.findByText('✓ Ollama is running and mistral-nemo is installed.')).toBeTruthy();
    expect(screen.getByText('✓ Ollama is running and mistral-nemo is installed.').className).toBe('ok');
    expect(listeners.size).toBe(0);
    expect(screen.queryByRole('progressbar')).toBeNull();
  });

  it('shows a failed download as an error line and allows a new check', async () => {
    const { host, listeners, pulls } = fakeHost([]);
    renderBlock('tiny:1b', desktopPlatform(host));
    fireEvent.click(checkButton());
    fireEvent.click(await screen.findByRole('button', { name: 'Download tiny:1b' }));
    await act(async () => {
      pulls[0]?.reject(new Error('Download failed: pull model manifest: file does not exist'));
      await Promise.resolve();
    });
    const line = await screen.findByText('Download failed: pull model manifest: file does not exist');
    expect(line.className).toBe('error');
    expect(listeners.size).toBe(0);
    expect((checkButton() as HTMLButtonElement).disabled).toBe(false);
  });

  it('keeps downloading with its progress while the block is gone, and shows where it stands on return', async () => {
    const { host, listeners, pulls, emit } = fakeHost([]);
    const platform = desktopPlatform(host);
    const store = new TaskStore(() => undefined);
    const first = renderBlock('tiny:1b', platform, store);
    fireEvent.click(checkButton());
    fireEvent.click(await screen.findByRole('button', { name: 'Download tiny:1b' }));
    // The user leaves the settings page.
    first.unmount();
    expect(listeners.size).toBe(1);
    emit({ model: 'tiny:1b', status: 'downloading', completed: 400, total: 1000 });

    const second = renderBlock('tiny:1b', platform, store);
    expect(screen.getByText('downloading · 40%')).toBeTruthy();
    expect((checkButton() as HTMLButtonElement).disabled).toBe(true);
    second.unmount();
    await act(async () => {
      pulls[0]?.resolve(null);
      await Promise.resolve();
    });
    expect(listeners.size).toBe(0);
    renderBlock('tiny:1b', platform, store);
    expect(screen.getByText('✓ Ollama is running and tiny:1b is installed.')).toBeTruthy();
    expect(pulls).toHaveLength(1);
  });

  it('stops a download, says starting it again resumes, and never shows less than before across layers', async () => {
    const { host, listeners, pulls, cancelled, emit } = fakeHost([]);
    renderBlock('tiny:1b', desktopPlatform(host));
    fireEvent.click(checkButton());
    fireEvent.click(await screen.findByRole('button', { name: 'Download tiny:1b' }));
    const shown = () => screen.getByRole('progressbar').getAttribute('value');
    const layer = (digest: string, completed: number, total: number) => {
      act(() => { emit({ model: 'tiny:1b', status: `pulling ${digest}`, completed, total, digest }); });
    };
    layer('a', 500, 1000);
    expect(shown()).toBe('50');
    // A second, larger layer appears: one total, held where it was.
    layer('b', 0, 3000);
    expect(shown()).toBe('50');
    layer('b', 1500, 3000);
    expect(shown()).toBe('50');
    layer('b', 2500, 3000);
    expect(shown()).toBe('75');

    fireEvent.click(screen.getByRole('button', { name: 'Stop' }));
    expect(cancelled).toEqual([pulls[0]?.id]);
    expect(await screen.findByText(en.modelStatus.stopped)).toBeTruthy();
    expect(screen.queryByRole('progressbar')).toBeNull();
    expect(listeners.size).toBe(0);

    // Started again, the server resumes: the bar goes on from 75%.
    fireEvent.click(screen.getByRole('button', { name: 'Download tiny:1b' }));
    expect(pulls).toHaveLength(2);
    expect(pulls[1]?.id).not.toBe(pulls[0]?.id);
    expect(shown()).toBe('75');
    layer('a', 1000, 1000);
    expect(shown()).toBe('88');
    await act(async () => {
      pulls[1]?.resolve(null);
      await Promise.resolve();
    });
    expect(await screen.findByText('✓ Ollama is running and tiny:1b is installed.')).toBeTruthy();
  });

  it('speaks the current language', async () => {
    const de = textsFor('de').modelStatus;
    render(blockTree('tiny:1b', desktopPlatform(fakeHost([]).host), new TaskStore(() => undefined), textsFor('de')));
    fireEvent.click(screen.getByRole('button', { name: de.check }));
    expect(await screen.findByText(de.missing({ model: 'tiny:1b' }))).toBeTruthy();
    expect(screen.getByRole('button', { name: de.download({ model: 'tiny:1b' }) })).toBeTruthy();
  });

  it('keeps the check disabled without a tag', () => {
    renderBlock('', desktopPlatform(fakeHost([]).host));
    expect((checkButton() as HTMLButtonElement).disabled).toBe(true);
  });
});

describe('ModelStatusBlock in browser mode', () => {
  it('offers the terminal hint and no download for a missing model', async () => {
    const fetchMock = vi.fn(() => Promise.resolve(new Response(JSON.stringify({ models: [{ name: 'x:1b', size: 3 }] }))));
    vi.stubGlobal('fetch', fetchMock);
    renderBlock('ministral-3:8b');
    fireEvent.click(checkButton());
    expect(
      await screen.findByText(
        'Ollama is running, but ministral-3:8b is not installed yet. Run “ollama pull ministral-3:8b” in a terminal.',
      ),
    ).toBeTruthy();
    expect(screen.queryByRole('button', { name: /Download/ })).toBeNull();
    expect(fetchMock).toHaveBeenCalledWith('http://127.0.0.1:11434/api/tags', expect.objectContaining({ method: 'GET' }));
  });

  it('shows "Checking…" while listing and the unreachable text when the server is down', async () => {
    let fail: (reason: Error) => void = () => undefined;
    vi.stubGlobal('fetch', vi.fn(() => new Promise<Response>((_resolve, reject) => (fail = reject))));
    renderBlock('ministral-3:8b');
    fireEvent.click(checkButton());
    expect(checkButton().textContent).toBe('Checking…');
    expect((checkButton() as HTMLButtonElement).disabled).toBe(true);
    await act(async () => {
      fail(new TypeError('Failed to fetch'));
      await Promise.resolve();
    });
    const line = await screen.findByText(
      'Ollama is not reachable. Start the Ollama app; in the browser prototype also allow this page via OLLAMA_ORIGINS.',
    );
    expect(line.className).toBe('error');
    expect(checkButton().textContent).toBe('Check model');
  });
});
