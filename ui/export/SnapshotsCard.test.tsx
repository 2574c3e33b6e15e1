// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { defaultAppData } from '../document/defaults';
import { documentText } from '../document/jsonText';
import { FIXED_NOW } from '../document/testFixtures';
import type { AppData } from '../document/types';
import { formatDateTime } from '../i18n/dates';
import { textsFor } from '../i18n/languages';
import { fakePlatform } from '../platform/fakePlatform';
import { PlatformProvider } from '../platform/PlatformContext';
import type { SnapshotListing, SnapshotStore } from '../platform/snapshots';
import { DocumentReplacementProvider, type ReplaceStored } from '../shell/DocumentReplacement';
import { TextsProvider } from '../shell/texts';
import { SnapshotsCard } from './SnapshotsCard';

const ru = textsFor('ru');
const at = '2026-12-14T01:48:28.123Z';
const held: AppData = {
  ...defaultAppData(FIXED_NOW, 'ru'),
  sessionEntries: [{ id: 'entry_1', sessionId: 'desires', content: 'x', createdAt: at, updatedAt: at }],
};
const listing: SnapshotListing = {
  snapshots: [{ name: 'nivra-snapshot-20261214-014828-123-delete-note.bin', time: at, reason: 'delete-note', size: 2_400 }],
  unreadable: [{ name: 'holiday.jpg', kind: 'foreign' }, { name: 'nivra-snapshot-20200101-000000-000-merge.bin', kind: 'damaged' }],
};

function renderCard(store: SnapshotStore | undefined, answer = true) {
  const replaced: AppData[] = [];
  const replace: ReplaceStored = async (clear, options) => {
    expect(options).toEqual({ savePending: true });
    replaced.push(await clear());
  };
  render(
    <PlatformProvider platform={fakePlatform({ mode: store ? 'desktop' : 'browser', snapshots: store, confirm: () => answer })}>
      <DocumentReplacementProvider replace={replace}>
        <TextsProvider texts={ru}>
          <SnapshotsCard refresh={0} />
        </TextsProvider>
      </DocumentReplacementProvider>
    </PlatformProvider>,
  );
  return replaced;
}

function fakeStore(): SnapshotStore & { restored: string[] } {
  const restored: string[] = [];
  return {
    restored,
    take: () => Promise.resolve(),
    list: () => Promise.resolve(listing),
    read: () => Promise.resolve(documentText(held)),
    restore: (name) => {
      restored.push(name);
      return Promise.resolve(documentText(held));
    },
    remove: () => Promise.resolve(),
  };
}

afterEach(cleanup);

describe('the snapshots card', () => {
  it('lists each snapshot with date, reason and size, reads its counts on demand, and the unreadable files apart', async () => {
    renderCard(fakeStore());
    const row = (await screen.findByText(formatDateTime(ru.locale, new Date(at)))).closest('li');
    if (!row) throw new Error('no row');
    expect(row.textContent).toContain(ru.snapshots.reasons['delete-note']);
    expect(row.textContent).toMatch(/2\s?кБ/);
    fireEvent.click(within(row).getByRole('button', { name: ru.snapshots.showCounts }));
    expect(await within(row).findByText(ru.snapshots.counts({ notes: 1, items: 0, dialogs: 0 }))).toBeTruthy();
    expect(screen.getByText('holiday.jpg').parentElement?.textContent).toContain(ru.snapshots.unreadable.foreign);
    expect(screen.getByText(listing.unreadable[1]?.name ?? '').parentElement?.textContent).toContain(ru.snapshots.unreadable.damaged);
  });

  it('restores only after the question, storing what was pending first', async () => {
    const store = fakeStore();
    const replaced = renderCard(store);
    fireEvent.click(await screen.findByRole('button', { name: ru.snapshots.restore }));
    expect(await screen.findByText(ru.snapshots.restored)).toBeTruthy();
    expect(store.restored).toEqual([listing.snapshots[0]?.name]);
    expect(replaced.map((data) => data.sessionEntries.length)).toEqual([1]);
  });

  it('changes nothing when the question is refused', async () => {
    const store = fakeStore();
    const replaced = renderCard(store, false);
    fireEvent.click(await screen.findByRole('button', { name: ru.snapshots.restore }));
    await vi.waitFor(() => {
      expect(screen.getByRole('button', { name: ru.snapshots.restore })).toHaveProperty('disabled', false);
    });
    expect(store.restored).toEqual([]);
    expect(replaced).toEqual([]);
  });

  it('says in browser mode that snapshots are a desktop feature', () => {
    renderCard(undefined);
    expect(screen.getByText(ru.snapshots.browser)).toBeTruthy();
  });
});
