import { describe, expect, it, vi } from 'vitest';
import type { AppData } from '../document/types';
import { defaultAppData } from '../document/defaults';
import { FIXED_NOW } from '../document/testFixtures';
import { en } from '../i18n/en';
import { buildBackup, MAX_BACKUP_BYTES } from './backup';
import { restoreBackup, restoreLine, type RestoreOutcome } from './restore';

const texts = en.exportView;
const backup = buildBackup({ ...defaultAppData(FIXED_NOW, 'ru'), sessionEntries: [] }, FIXED_NOW);

/** The result line as the page shows it. */
function shown(outcome: RestoreOutcome) {
  return outcome && restoreLine(outcome, texts);
}

function attempt(text: string | Error, { size = 100, answer = true } = {}) {
  const confirm = vi.fn(() => answer);
  const replace = vi.fn<(data: AppData) => boolean>(() => true);
  const readText = () => (text instanceof Error ? Promise.reject(text) : Promise.resolve(text));
  const result = restoreBackup({ size }, { readText, confirm, replace }, texts.restoreConfirm).then(shown);
  return { result, confirm, replace };
}

describe('restoreBackup', () => {
  it('asks once, then replaces the document and reports success', async () => {
    const { result, confirm, replace } = attempt(backup);
    expect(await result).toEqual({ tone: 'ok', text: 'Backup restored.' });
    expect(confirm).toHaveBeenCalledExactlyOnceWith(texts.restoreConfirm);
    expect(replace).toHaveBeenCalledOnce();
    expect(replace.mock.calls[0]?.[0]).toMatchObject({ settings: { language: 'ru' } });
  });

  it('changes nothing and shows no line when the question is cancelled', async () => {
    const { result, replace } = attempt(backup, { answer: false });
    expect(await result).toBeUndefined();
    expect(replace).not.toHaveBeenCalled();
  });

  it.each([
    ['a file that is not JSON', 'hello', 'This file is not a Nivra backup.'],
    ['a JSON list', '[]', 'This file is not a Nivra backup.'],
    ['a backup whose data is text', '{"format":"nivra-backup","data":"x"}', 'This file is not a Nivra backup.'],
    ['a backup of a newer schema', '{"format":"nivra-backup","data":{"version":3}}', 'This data was written by a newer Nivra (schema 3); this app understands up to 2.'],
    ['a file the reader cannot read', new Error('The file could not be read.'), 'The file could not be read.'],
  ])('refuses %s without asking', async (_, text, message) => {
    const { result, confirm, replace } = attempt(text);
    expect(await result).toEqual({ tone: 'error', text: message });
    expect(confirm).not.toHaveBeenCalled();
    expect(replace).not.toHaveBeenCalled();
  });

  it('refuses a file above the size limit without reading it', async () => {
    const readText = vi.fn(() => Promise.resolve(backup));
    const confirm = vi.fn(() => true);
    const outcome = await restoreBackup({ size: MAX_BACKUP_BYTES + 1 }, { readText, confirm, replace: vi.fn() }, texts.restoreConfirm);
    expect(shown(outcome)).toEqual({ tone: 'error', text: 'This file is not a Nivra backup.' });
    expect(readText).not.toHaveBeenCalled();
    expect(confirm).not.toHaveBeenCalled();
  });
});
