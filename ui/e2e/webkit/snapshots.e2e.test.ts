// Snapshots and Undo in the real window, as a person uses them: a note
// deleted through its button and the question, taken back with "Undo"; each
// step keeps exactly one encrypted snapshot; the export page lists them, reads
// what one holds, and restores one, after which the store holds the document
// as it was, byte for byte; "Delete everything" takes them along. In English
// and Russian, with screenshots.
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { defaultAppData } from '../../document/defaults';
import type { AppData } from '../../document/types';
import { formatDateTime } from '../../i18n/dates';
import { textsFor } from '../../i18n/languages';
import { DesktopPages } from './desktopPages';
import { canMount, fillUp, freeUp, mountSmallDisk, unmount } from './mounts';
import { NivraSession } from './webdriver';

const en = textsFor('en');
const ru = textsFor('ru');
let session: NivraSession;
let pages: DesktopPages;

const cleanups: (() => void | Promise<void>)[] = [];

async function start(dataHome?: string): Promise<void> {
  session = await NivraSession.start(dataHome === undefined ? {} : { dataHome });
  pages = new DesktopPages(session);
  await session.waitForFirstSave();
}

beforeEach(async (context) => {
  if (!context.task.name.includes('disk')) await start();
});
afterEach(async () => {
  await session.close();
  for (const cleanup of cleanups.splice(0).reverse()) await cleanup();
});

function withNotes(language: 'en' | 'ru'): AppData {
  const at = '2026-05-01T10:00:00.000Z';
  const base = defaultAppData(new Date(at), language);
  const sessionId = base.sessions[0]?.id ?? 'desires';
  const note = (id: string, content: string) => ({ id, sessionId, content, createdAt: at, updatedAt: at });
  return { ...base, sessionEntries: [note('entry_1', 'The first note.'), note('entry_2', 'The second note.')] };
}

interface Listing {
  readonly snapshots: readonly { name: string; time: string; reason: string; size: number }[];
  readonly unreadable: readonly unknown[];
}

async function listing(): Promise<Listing> {
  const listed = await session.invoke('list_snapshots', {});
  if (!listed.ok) throw new Error(`list_snapshots failed: ${listed.error ?? ''}`);
  return listed.value as Listing;
}

async function storedText(): Promise<string> {
  await session.settleSaves();
  const loaded = await session.invoke('load_data', {});
  if (!loaded.ok || typeof loaded.value !== 'string') throw new Error(`load_data failed: ${loaded.error ?? ''}`);
  return loaded.value;
}

/** Deletes the first note through its button, answering the question with OK. */
async function deleteFirstNote(texts: typeof en): Promise<void> {
  await pages.clickButton('.note-card', texts.sessions.deleteNote);
  expect(await session.waitForAlert()).toBe(texts.sessions.deleteConfirm);
  await session.acceptAlert();
  await session.waitFor('.step-banner[data-step="delete-note"]');
}

describe('snapshots and undo in the desktop window', () => {
  it('undoes a deletion, keeps one snapshot per step, and restores one byte for byte', { timeout: 120_000 }, async () => {
    await pages.openOn(withNotes('en'));
    await pages.goTo('sessions');
    await session.waitFor('.note-card');

    await deleteFirstNote(en);
    expect(await pages.count('.note-card')).toBe(1);
    expect(await pages.text('.step-banner')).toBe(`${en.steps.done['delete-note']}${en.steps.undo}`);
    await session.saveScreenshot('undo-banner-window-en');
    await pages.clickButton('.step-banner', en.steps.undo);
    await pages.until(async () => (await pages.count('.note-card')) === 2, 'the note to come back');
    expect(await pages.count('.step-banner')).toBe(0);
    expect((await listing()).snapshots.map((snapshot) => snapshot.reason)).toEqual(['delete-note']);

    const before = await storedText();
    await deleteFirstNote(en);
    await pages.until(async () => (await listing()).snapshots.length === 2, 'the second snapshot');
    expect(JSON.parse(await storedText())).toMatchObject({ sessionEntries: [{ id: 'entry_2' }] });

    await pages.goTo('export');
    await session.waitFor('[data-card="snapshots"] .snapshot-row');
    expect(await pages.count('[data-card="snapshots"] .snapshot-row')).toBe(2);
    await pages.clickButton('[data-card="snapshots"] .snapshot-row', en.snapshots.showCounts);
    await session.waitFor('.snapshot-counts');
    expect(await pages.text('.snapshot-counts')).toBe(en.snapshots.counts({ notes: 2, items: 0, dialogs: 0 }));
    await session.saveScreenshot('snapshots-window-en');

    const newest = (await listing()).snapshots[0];
    if (!newest) throw new Error('no snapshot');
    await pages.click('[data-card="snapshots"] .snapshot-row .btn-secondary');
    expect(await session.waitForAlert()).toBe(en.snapshots.restoreConfirm({ date: formatDateTime(en.locale, new Date(newest.time)) }));
    await session.acceptAlert();
    await pages.until(async () => (await pages.text('[data-card="snapshots"] [role="status"]')) === en.snapshots.restored, 'the restore');
    expect(await storedText()).toBe(before);
    // The restore kept what it replaced first.
    expect((await listing()).snapshots.map((snapshot) => snapshot.reason)).toEqual(['restore-snapshot', 'delete-note', 'delete-note']);

    // "Delete everything" names the snapshots that go with it, and takes them.
    await pages.goTo('settings');
    await pages.clickButton('[data-card="danger"]', en.settings.dangerButton);
    expect(await session.waitForAlert()).toBe(en.settings.dangerConfirmWithSnapshots({ count: 3 }));
    await session.acceptAlert();
    await pages.until(async () => (await listing()).snapshots.length === 0, 'the snapshots to go');
    expect(existsSync(join(dirname(session.dataFile), 'snapshots'))).toBe(false);
  });

  it('in Russian: the list, the banner, and no Undo once ten seconds have passed', { timeout: 120_000 }, async () => {
    await pages.openOn(withNotes('ru'));
    await pages.goTo('sessions');
    await session.waitFor('.note-card');
    await deleteFirstNote(ru);
    expect(await pages.text('.step-banner')).toBe(`${ru.steps.done['delete-note']}${ru.steps.undo}`);
    await session.saveScreenshot('undo-banner-window-ru');
    // The one wait of ten real seconds: the offer ends and the deletion stays.
    await pages.until(async () => (await pages.count('.step-banner')) === 0, 'the banner to go', 15_000);
    expect(await pages.count('.note-card')).toBe(1);
    expect(JSON.parse(await storedText())).toMatchObject({ sessionEntries: [{ id: 'entry_2' }] });

    await pages.goTo('export');
    await session.waitFor('[data-card="snapshots"] .snapshot-row');
    await pages.clickButton('[data-card="snapshots"] .snapshot-row', ru.snapshots.showCounts);
    await session.waitFor('.snapshot-counts');
    expect(await pages.text('.snapshot-counts')).toBe(ru.snapshots.counts({ notes: 2, items: 0, dialogs: 0 }));
    await session.saveScreenshot('snapshots-window-ru');
  });

  it.skipIf(!canMount)('a disk too full for the snapshot stops the deletion with a message and changes nothing', { timeout: 120_000 }, async () => {
    const dataHome = mkdtempSync(join(tmpdir(), 'nivra-e2e-snapshot-disk-'));
    const dataFolder = join(dataHome, 'app.nivra');
    cleanups.push(() => { rmSync(dataHome, { recursive: true, force: true }); });
    mountSmallDisk(dataFolder, 512 * 1024);
    cleanups.push(() => unmount(dataFolder));
    await start(dataHome);
    await pages.openOn(withNotes('en'));
    await pages.goTo('sessions');
    await session.waitFor('.note-card');
    await session.settleSaves();
    const before = readFileSync(session.dataFile);

    const filler = fillUp(dataFolder);
    await pages.clickButton('.note-card', en.sessions.deleteNote);
    await session.waitForAlert();
    await session.acceptAlert();
    await session.waitFor('.step-banner[data-step="not-taken"]');
    const shown = await pages.text('.step-banner span');
    expect(shown.startsWith(en.steps.notTaken({ message: 'Could not keep a snapshot of your data before this step: ' }))).toBe(true);
    expect(shown).toContain('No space left on device');
    expect(await pages.count('.note-card')).toBe(2);
    await session.saveScreenshot('snapshot-disk-full-window-en');
    await session.settleSaves();
    expect(readFileSync(session.dataFile)).toEqual(before);
    expect(await pages.count('.save-error')).toBe(0);
    const folder = join(dataFolder, 'snapshots');
    expect(existsSync(folder) ? readdirSync(folder) : []).toEqual([]);

    freeUp(filler);
    await deleteFirstNote(en);
    await pages.until(async () => (await listing()).snapshots.length === 1, 'the snapshot once there is room');
  });
});
