// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { textsFor } from '../i18n/languages';
import { desktopPlatform } from '../platform/createPlatform';
import type { DesktopHost } from '../platform/host';
import { PlatformProvider } from '../platform/PlatformContext';
import { TextsProvider } from '../shell/texts';
import { TasksProvider } from '../tasks/TasksContext';
import { TaskStore } from '../tasks/taskStore';
import { ModelHealthCard } from './ModelHealthCard';
import { modelDownloadKey } from './ModelStatusBlock';

const en = textsFor('en');
const MODEL = 'tiny:1b';

afterEach(cleanup);

/** A host that answers the health questions when the test says so, and notes every stop. */
function slowHost() {
  const asked: string[] = [];
  const stopped: string[] = [];
  const answers: Record<string, unknown> = {
    ollama_version: { version: '0.12.6' },
    ollama_models: [{ name: MODEL, size: 1_500_000_000 }],
    ollama_show: { details: { quantization_level: 'Q8_0' }, model_info: { 'general.architecture': 'x', 'x.context_length': 4096 } },
    ollama_ps: { models: [] },
  };
  const waiting: (() => void)[] = [];
  const host: DesktopHost = {
    invoke(command, args) {
      const { request_id: id } = args as { request_id: string };
      if (command === 'ollama_cancel') {
        stopped.push(id);
        return Promise.resolve(true);
      }
      asked.push(command);
      return new Promise((resolve) => waiting.push(() => { resolve(answers[command]); }));
    },
    listen: () => () => undefined,
  };
  const answerAll = () => act(async () => {
    for (const answer of waiting.splice(0)) answer();
    await Promise.resolve();
  });
  return { host, asked, stopped, answerAll };
}

function renderCard(host: DesktopHost, store = new TaskStore(() => undefined)) {
  return render(
    <PlatformProvider platform={desktopPlatform(host)}>
      <TasksProvider store={store}>
        <TextsProvider texts={en}>
          <ModelHealthCard endpoint="http://127.0.0.1:11434" model={MODEL} />
        </TextsProvider>
      </TasksProvider>
    </PlatformProvider>,
  );
}

const lines = () => screen.getAllByRole('listitem').map((item) => item.textContent);

describe('the model health card', () => {
  it('asks the four questions on opening, again on request and after a download of the model, and stops them when it goes', async () => {
    const { host, asked, stopped, answerAll } = slowHost();
    const store = new TaskStore(() => undefined);
    const card = renderCard(host, store);
    expect(asked.sort()).toEqual(['ollama_models', 'ollama_ps', 'ollama_show', 'ollama_version']);
    expect(lines()).toEqual([en.health.asking]);
    expect(screen.getByRole<HTMLButtonElement>('button', { name: en.health.refresh }).disabled).toBe(true);
    await answerAll();
    expect(lines()).toEqual([
      en.health.serverVersion({ version: '0.12.6' }),
      en.health.installed({ model: MODEL, size: '1.5 GB', quantization: 'Q8_0' }),
      en.health.notLoaded({ model: MODEL }),
      en.health.context({ tokens: 4096 }),
    ]);

    fireEvent.click(screen.getByRole('button', { name: en.health.refresh }));
    expect(asked).toHaveLength(8);
    expect(lines()).toEqual([en.health.asking]);
    await answerAll();

    let finish: () => void = () => undefined;
    act(() => { store.start(modelDownloadKey(MODEL), () => new Promise<void>((done) => { finish = done; })); });
    expect(asked).toHaveLength(8);
    await act(async () => { finish(); await Promise.resolve(); });
    expect(asked).toHaveLength(12);

    // Leaving the page while they are asked stops the four requests on the host.
    card.unmount();
    expect(stopped).toHaveLength(4);
  });
});
