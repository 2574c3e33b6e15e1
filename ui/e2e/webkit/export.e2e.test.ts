// Restoring a backup in the real desktop window: the file chosen through the
// webview's file chooser, the question answered through the W3C prompt
// commands, the result checked in the encrypted store.
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { defaultAppData } from '../../document/defaults';
import type { AppData } from '../../document/types';
import { textsFor } from '../../i18n/languages';
import { NivraSession, WebDriverError } from './webdriver';

const en = textsFor('en');
const ru = textsFor('ru');
const systemLanguage = process.env.LANGUAGE;
let session: NivraSession;
let files: string;

beforeEach(async () => {
  process.env.LANGUAGE = 'en_GB';
  files = mkdtempSync(join(tmpdir(), 'nivra-e2e-restore-'));
  session = await NivraSession.start();
  await session.waitForFirstSave();
});
afterEach(async () => {
  await session.close();
  rmSync(files, { recursive: true, force: true });
  if (systemLanguage === undefined) delete process.env.LANGUAGE;
  else process.env.LANGUAGE = systemLanguage;
});

function russianBackup(): string {
  const at = '2026-05-01T10:00:00.000Z';
  const base = defaultAppData(new Date(at), 'ru');
  const data: AppData = {
    ...base,
    selfMap: { items: [{ id: 'self_1', category: 'value', text: 'Тишина', userEdited: true, createdAt: at, updatedAt: at }], updatedAt: at },
  };
  const path = join(files, 'nivra-backup-2026-05-01.json');
  writeFileSync(path, JSON.stringify({ format: 'nivra-backup', exportedAt: at, data }, null, 2));
  return path;
}

async function chooseFile(path: string): Promise<void> {
  await session.clickSelector('.nav-item[data-route="export"]');
  await session.waitFor('[data-card="backup"] input[type="file"]');
  await session.typeInto('[data-card="backup"] input[type="file"]', path);
}

const resultLine = 'return document.querySelector(\'[data-card="backup"] [role="status"]\').textContent';

describe('restore in the desktop window', () => {
  it('restores a Russian backup after the question: the interface switches and the store holds it', async () => {
    await chooseFile(russianBackup());
    expect(await session.waitForAlert()).toBe(en.exportView.restoreConfirm);
    await session.acceptAlert();
    await expect.poll(() => session.execute(resultLine), { timeout: 10_000 }).toBe(ru.exportView.restored);
    expect(await session.execute('return document.documentElement.lang')).toBe('ru');
    await expect.poll(async () => {
      const loaded = await session.invoke('load_data', {});
      return typeof loaded.value === 'string' ? (JSON.parse(loaded.value) as AppData).selfMap.items.length : 0;
    }, { timeout: 5000 }).toBe(1);
  });

  it('refuses a file that is not a backup without asking', async () => {
    const path = join(files, 'notes.json');
    writeFileSync(path, '[]');
    await chooseFile(path);
    await expect.poll(() => session.execute(resultLine), { timeout: 10_000 }).toBe(en.exportView.restoreNotBackup);
    await expect(session.alertText()).rejects.toThrow(WebDriverError);
  });
});

describe('backup download in the desktop window', () => {
  it('writes the backup as a private file that restores into a fresh home', async () => {
    const downloads = mkdtempSync(join(files, 'downloads-'));
    await session.close();
    session = await NivraSession.start({ downloadFolder: downloads });
    await session.waitForFirstSave();
    const seeded = (JSON.parse(readFileSync(russianBackup(), 'utf8')) as { data: AppData }).data;
    await session.invoke('save_data', { json: JSON.stringify(seeded) });
    await session.navigate('nivra://localhost/');
    await session.waitFor('.app-shell');
    await session.clickSelector('.nav-item[data-route="export"]');
    await session.clickSelector('[data-card="backup"] .btn-primary');
    const backups = () => readdirSync(downloads).filter((name) => /^nivra-backup-\d{4}-\d{2}-\d{2}\.json$/.test(name));
    await expect.poll(() => backups().length, { timeout: 10_000 }).toBe(1);
    const path = join(downloads, backups()[0] ?? '');
    expect(statSync(path).mode & 0o777).toBe(0o600);
    const backup = JSON.parse(readFileSync(path, 'utf8')) as { format: string; data: AppData };
    expect(backup.format).toBe('nivra-backup');
    await session.close();

    // A fresh home: nothing stored there, the window starts on the system language.
    session = await NivraSession.start();
    await session.waitForFirstSave();
    await chooseFile(path);
    expect(await session.waitForAlert()).toBe(en.exportView.restoreConfirm);
    await session.acceptAlert();
    await expect.poll(() => session.execute(resultLine), { timeout: 10_000 }).toBe(ru.exportView.restored);
    await expect.poll(async () => {
      const loaded = await session.invoke('load_data', {});
      return typeof loaded.value === 'string' ? (JSON.parse(loaded.value) as AppData).selfMap.items.map((item) => item.text) : null;
    }, { timeout: 5000 }).toEqual(backup.data.selfMap.items.map((item) => item.text));
  });
});
