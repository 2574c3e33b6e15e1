// Downloads from the page in the real window: saved where the user says in
// the desktop's save dialog (or, in automation runs, in a test folder),
// readable by the owner only, byte for byte as offered; nothing else is saved.
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { homedir, tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { mainWindow, pressKeys, screenshotScreen, typeText, waitForDialog, waitForNoDialog } from './desktop';
import { CountingServer } from './loopback';
import { NivraSession } from './webdriver';
import { eventually } from '../eventually';

// What the page does to offer a file: a Blob address on a temporary link,
// released right after the click.
const offer = `
  const [name, text, type] = arguments;
  const url = URL.createObjectURL(new Blob([text], { type }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  URL.revokeObjectURL(url);`;

const backup = JSON.stringify({
  format: 'nivra-backup',
  exportedAt: '2026-03-07T23:59:59.123Z',
  data: { version: 2, notes: ['Я боюсь не успеть.', 'Ich möchte mehr Ruhe.', 'Line\r\nbreaks, tabs\t, emoji 🌱, NBSP\u00a0and\u202fNNBSP'] },
}, null, 2);
const markdown = '# Nivra export\n\n> This is a local export of working hypotheses and private notes.\n\n# Self Map\n- **Страхи** (low): не успеть';

let session: NivraSession | undefined;
let folder: string;
beforeEach(() => { folder = mkdtempSync(join(tmpdir(), 'nivra-e2e-downloads-')); });
afterEach(async () => {
  await session?.close();
  session = undefined;
  rmSync(folder, { recursive: true, force: true });
});

async function start(options: Parameters<typeof NivraSession.start>[0] = {}): Promise<NivraSession> {
  session = await NivraSession.start(options);
  await session.waitFor('.app-shell');
  await session.afterTwoFrames();
  return session;
}

async function waitForFile(path: string, content?: string, timeoutMs = 10_000): Promise<void> {
  await eventually(() => existsSync(path) && (content === undefined || readFileSync(path, 'utf8') === content), `${path} to be saved`, { timeoutMs });
}

function modeOf(path: string): string {
  return (statSync(path).mode & 0o777).toString(8);
}

describe('downloads in an automation run with a test folder', () => {
  let outside: CountingServer;
  beforeAll(async () => { outside = await CountingServer.start(); });
  afterAll(async () => { await outside.close(); });

  it('saves what the page offers under the offered name, owner-only and byte for byte', async () => {
    const window = await start({ downloadFolder: folder });
    await window.execute(offer, 'nivra-backup-2026-03-07.json', backup, 'application/json');
    await window.execute(offer, 'nivra-export-2026-03-07.md', markdown, 'text/markdown;charset=utf-8');
    const saved = [join(folder, 'nivra-backup-2026-03-07.json'), join(folder, 'nivra-export-2026-03-07.md')];
    for (const path of saved) await waitForFile(path);

    expect(readFileSync(saved[0] ?? '')).toEqual(Buffer.from(backup, 'utf8'));
    expect(readFileSync(saved[1] ?? '')).toEqual(Buffer.from(markdown, 'utf8'));
    expect(saved.map(modeOf)).toEqual(['600', '600']);
    // Nothing else is left in the folder, and the window still shows the app.
    expect(readdirSync(folder).sort()).toEqual(['nivra-backup-2026-03-07.json', 'nivra-export-2026-03-07.md']);
    expect(await window.url()).toBe('nivra://localhost/');

    // The same name again replaces the earlier file.
    await window.execute(offer, 'nivra-backup-2026-03-07.json', '{"second":true}', 'application/json');
    await waitForFile(saved[0] ?? '', '{"second":true}');
    expect(modeOf(saved[0] ?? '')).toBe('600');
  });

  it('saves a blob address the page navigates to instead of showing it', async () => {
    const window = await start({ downloadFolder: folder });
    await window.execute(`location.href = URL.createObjectURL(new Blob([arguments[0]], { type: 'text/markdown' }));`, markdown);
    // Without a download name WebKit offers "download".
    await waitForFile(join(folder, 'download'), markdown);
    expect(readdirSync(folder)).toEqual(['download']);
    expect(await window.url()).toBe('nivra://localhost/');
    await window.waitFor('.app-shell');
  });

  it('refuses to download anything that is not the page\'s own blob', async () => {
    const window = await start({ downloadFolder: folder });
    const link = `
      const [href, name] = arguments;
      const link = document.createElement('a');
      link.href = href;
      link.download = name;
      document.body.append(link);
      link.click();
      link.remove();`;
    outside.requests = 0;
    await window.execute(link, `${outside.origin}/tags.json`, 'tags.json');
    await window.execute(link, 'data:application/json,%7B%22a%22%3A1%7D', 'data.json');
    await window.execute(link, 'nivra://localhost/index.html', 'index.html');
    await window.execute(`location.href = arguments[0];`, `${outside.origin}/file.md`);
    await new Promise((r) => setTimeout(r, 1500));
    expect(outside.requests).toBe(0);
    expect(readdirSync(folder)).toEqual([]);
    expect(await window.url()).toBe('nivra://localhost/');
  });
});

describe('downloads in the desktop save dialog (as in an ordinary start)', () => {
  it('asks in a modal dialog over the window, preset to the offered name, and saves where the user says', async () => {
    const window = await start();
    await window.execute(offer, 'nivra-backup-2026-03-07.json', backup, 'application/json');
    const dialog = await waitForDialog();
    expect(dialog.modal).toBe(true);
    expect(dialog.transientFor).toBe(mainWindow());
    screenshotScreen('window-save-dialog');
    // The offered name is in the name field, its stem selected: type over it
    // (ASCII: xdotool cannot type every script on the bare X server).
    const chosen = join(folder, 'my backup.json');
    pressKeys(dialog, 'ctrl+a');
    typeText(dialog, chosen);
    pressKeys(dialog, 'Return');
    await waitForNoDialog();
    await waitForFile(chosen);
    expect(readFileSync(chosen)).toEqual(Buffer.from(backup, 'utf8'));
    expect(modeOf(chosen)).toBe('600');
    expect(readdirSync(folder)).toEqual(['my backup.json']);
  });

  it('writes nothing when the dialog is cancelled, and asks again next time', async () => {
    const window = await start();
    const before = readdirSync(homedir()).sort();
    await window.execute(offer, 'nivra-export-2026-03-07.md', markdown, 'text/markdown;charset=utf-8');
    pressKeys(await waitForDialog(), 'Escape');
    await waitForNoDialog();
    await new Promise((r) => setTimeout(r, 500));
    expect(readdirSync(homedir()).sort()).toEqual(before);

    // An existing file is replaced only after the dialog's own question.
    const existing = join(folder, 'nivra-export-2026-03-07.md');
    writeFileSync(existing, 'older export');
    await window.execute(offer, 'nivra-export-2026-03-07.md', markdown, 'text/markdown;charset=utf-8');
    const dialog = await waitForDialog();
    pressKeys(dialog, 'ctrl+a');
    typeText(dialog, existing);
    pressKeys(dialog, 'Return');
    // The overwrite question is a dialog of the save dialog; Return answers "Replace".
    await new Promise((r) => setTimeout(r, 1000));
    screenshotScreen('window-save-dialog-replace');
    expect(readFileSync(existing, 'utf8')).toBe('older export');
    pressKeys(await waitForDialog(), 'Return');
    await waitForFile(existing, markdown);
    expect(modeOf(existing)).toBe('600');
  });
});
