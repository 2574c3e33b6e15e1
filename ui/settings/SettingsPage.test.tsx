// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { defaultAppData } from '../document/defaults';
import { MemoryBackend } from '../document/testBackends';
import { FIXED_NOW } from '../document/testFixtures';
import type { DocumentUpdate } from '../document/types';
import { textsFor } from '../i18n/languages';
import { fakePlatform } from '../platform/fakePlatform';
import type { Platform } from '../platform/platform';
import type { SnapshotStore } from '../platform/snapshots';
import { PlatformProvider } from '../platform/PlatformContext';
import { DocumentReplacementProvider } from '../shell/DocumentReplacement';
import { TextsProvider } from '../shell/texts';
import { TasksProvider } from '../tasks/TasksContext';
import { TaskStore } from '../tasks/taskStore';
import { SettingsPage } from './SettingsPage';

const de = textsFor('de');
const data = { ...defaultAppData(FIXED_NOW, 'de'), settings: { ...defaultAppData(FIXED_NOW, 'de').settings, provider: 'ollama' } };

function renderPage(backend: MemoryBackend, answer = true, parts: Partial<Platform> = {}) {
  const update = vi.fn<(change: DocumentUpdate) => void>();
  const platform = fakePlatform({ mode: 'desktop', storage: { backend }, confirm: () => answer, ...parts });
  render(
    <PlatformProvider platform={platform}>
      <TasksProvider store={new TaskStore(() => undefined)}>
        <DocumentReplacementProvider replace={async (clear) => { const fresh = await clear(); update(() => fresh); }}>
          <TextsProvider texts={de}>
            <SettingsPage data={data} update={update} />
          </TextsProvider>
        </DocumentReplacementProvider>
      </TasksProvider>
    </PlatformProvider>,
  );
  return update;
}

afterEach(cleanup);

describe('Delete everything on the settings page', () => {
  it('shows why nothing was deleted when clearing fails, and keeps the document', async () => {
    const backend = new MemoryBackend('encrypted', 'stored');
    backend.failures.clear = 'The data file could not be removed.';
    const update = renderPage(backend);
    fireEvent.click(screen.getByRole('button', { name: de.settings.dangerButton }));
    expect(await screen.findByText('The data file could not be removed.')).toHaveProperty('className', 'error');
    expect(update).not.toHaveBeenCalled();
    expect(backend.text).toBe('stored');
  });

  it('says how many snapshots go with everything else: ours, damaged ones included', async () => {
    const questions: string[] = [];
    const snapshots = {
      list: () => Promise.resolve({
        snapshots: [{ name: 'a', time: '', reason: 'merge', size: 1 }, { name: 'b', time: '', reason: 'delete-note', size: 1 }],
        unreadable: [{ name: 'c', kind: 'damaged' }, { name: 'holiday.jpg', kind: 'foreign' }],
      }),
    } as unknown as SnapshotStore;
    renderPage(new MemoryBackend('encrypted', 'stored'), false, {
      snapshots,
      confirm: (question) => { questions.push(question); return false; },
    });
    fireEvent.click(screen.getByRole('button', { name: de.settings.dangerButton }));
    await vi.waitFor(() => { expect(questions).toEqual([de.settings.dangerConfirmWithSnapshots({ count: 3 })]); });
  });

  it('puts a fresh document in place that keeps the language', async () => {
    const backend = new MemoryBackend('encrypted', 'stored');
    const update = renderPage(backend);
    fireEvent.click(screen.getByRole('button', { name: de.settings.dangerButton }));
    await vi.waitFor(() => {
      expect(update).toHaveBeenCalledOnce();
    });
    const fresh = update.mock.calls[0]?.[0](data);
    expect(backend.text).toBeUndefined();
    expect(fresh?.settings).toEqual(defaultAppData(FIXED_NOW, 'de').settings);
  });
});
