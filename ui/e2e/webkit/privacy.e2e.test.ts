// One whole session in the real window, as a person would have it: notes,
// a reflection, Self Map items, a search, a real export analysed by the
// (stand-in) local model, a backup saved through the save dialog, then the
// window closed. Every text the person typed and every name in the export is a
// unique marker; afterwards no file under the home or the temporary folder
// may hold one in the clear except the backup the person asked for, the
// process must have reached loopback only, the model must have seen the
// anonymised names only, and the data file must be private to its owner.
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { homedir, tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { defaultAppData } from '../../document/defaults';
import { textsFor } from '../../i18n/languages';
import { WHATSAPP_EXPORT } from '../dialogMirrorCase';
import { FakeOllama } from '../fake-ollama';
import { canary, fileCount, sightings } from './canaries';
import { pressKeys, typeText, waitForDialog, waitForNoDialog } from './desktop';
import { DesktopPages } from './desktopPages';
import { SyscallTrace } from './syscallTrace';
import { dataFileIn, NivraSession } from './webdriver';

const en = textsFor('en');
const note = canary('nivranote');
const mapItem = canary('nivramap');
// The export's three speakers, renamed; one in Cyrillic, so that UTF-16 and
// escaped forms differ from the plain bytes.
const speakers = new Map([
  ['Loris', canary('Loriscanary')],
  ['Emily', canary('Эмиликанарейка')],
  ['John', canary('Johncanary')],
]);
const everyCanary = [note, mapItem, ...speakers.values()];
// A word typed only into the search field: it belongs in no file at all, not even the backup.
const searchWord = canary('nivrasearch');

const reflectionAnswer = JSON.stringify({ reflection: 'A mirror.', selfMapItems: [{ category: 'desire', text: 'Quiet', confidence: 'low' }] });
const partAnswer = JSON.stringify({
  summary: 'A friendly group chat.',
  patterns: [{ title: 'Sharing', hypothesis: 'Perhaps showing things.', confidence: 'low', evidence: [5] }],
  conflictCycles: [], needsAndBoundaries: [], repairMoments: [], closenessMoments: [], ruptureMoments: [],
  communicationNotes: [], openQuestions: [], selfMapItems: [],
});

let outside: string;
let privateTmp: string;
let userFiles: string;
const systemTmp = process.env.TMPDIR;

/** The real WhatsApp export with its speakers renamed, where a person keeps such a file. */
function renamedExport(): string {
  let text = readFileSync(WHATSAPP_EXPORT, 'utf8');
  for (const [name, replacement] of speakers) text = text.replaceAll(`] ${name}: `, `] ${replacement}: `);
  const path = join(userFiles, 'group-chat.txt');
  writeFileSync(path, text);
  return path;
}

function isLoopback(peer: string): boolean {
  return /^127\.\d+\.\d+\.\d+:\d+$/.test(peer) || /^\[(::1|::ffff:127\.\d+\.\d+\.\d+)\]:\d+$/.test(peer);
}

const mode = (path: string) => (statSync(path).mode & 0o777).toString(8);

beforeAll(() => {
  outside = mkdtempSync(join(tmpdir(), 'nivra-privacy-'));
  privateTmp = join(outside, 'tmp');
  mkdirSync(privateTmp);
  userFiles = mkdtempSync(join(homedir(), 'Documents-'));
  // Nivra, its webview and the driver get a temporary folder of their own to search afterwards.
  process.env.TMPDIR = privateTmp;
});
afterAll(() => {
  if (systemTmp === undefined) delete process.env.TMPDIR;
  else process.env.TMPDIR = systemTmp;
  rmSync(outside, { recursive: true, force: true });
  rmSync(userFiles, { recursive: true, force: true });
});

describe('a whole session leaves nothing readable behind and nothing leaves the machine', () => {
  it('writes, reflects, maps, analyses an export, backs up and quits; then the markers are only in the backup', { timeout: 300_000 }, async () => {
    const trace = SyscallTrace.prepare(outside);
    const ollama = await FakeOllama.start();
    const backup = join(userFiles, 'nivra-backup.json');
    const exportFile = renamedExport();
    const dataHome = mkdtempSync(join(privateTmp, 'data-'));
    let modelSaw: string[];
    let open: NivraSession | undefined;
    try {
      const session = await NivraSession.start({ binary: trace.launcher, dataHome });
      open = session;
      const pages = new DesktopPages(session);
      await session.waitForFirstSave(60_000);
      const start = defaultAppData(new Date(), 'en');
      await pages.openOn({ ...start, settings: { ...start.settings, provider: 'ollama', ollamaEndpoint: ollama.endpoint, ollamaModel: 'llama3.2:3b' } });

      await pages.goTo('sessions');
      await session.waitFor('.session-detail textarea');
      await pages.type('.session-detail textarea', `I keep this to myself: ${note}`);
      await ollama.use({ name: 'normal', reply: reflectionAnswer });
      await pages.clickButton('.session-detail', en.sessions.reflect);
      await session.waitFor('.note-card', 30_000);
      await pages.clickButton('.note-card .suggestion-row', en.common.add);

      await pages.goTo('selfmap');
      await session.waitFor('.selfmap-add textarea');
      await pages.type('.selfmap-add textarea', mapItem);
      await pages.click('.selfmap-add button');
      await pages.until(async () => (await pages.texts('.item-card textarea')).includes(mapItem), 'the new Self Map item');
      // The same item again, then merged: the merge keeps an encrypted snapshot first.
      await session.execute('window.confirm = () => true;');
      await pages.type('.selfmap-add textarea', mapItem);
      await pages.click('.selfmap-add button');
      await pages.clickButton('.selfmap-page', en.selfMap.merge);
      await session.waitFor('.step-banner[data-step="merge"]');
      // A search as a person types it: Ctrl+K, the item's word and a word of the search's own.
      await session.pressChord('\uE009', 'k');
      await session.pressKeys(...Array.from(`${mapItem} ${searchWord}`));
      await pages.until(async () => (await pages.count('.search-group[data-kind="selfmap"] .search-result')) === 1, 'the search result');
      await session.pressKeys('\uE00C');

      await pages.goTo('dialogs');
      await session.execute('window.confirm = () => true;');
      await ollama.use({ name: 'normal', reply: partAnswer });
      await pages.type('.import-card input[type="file"]', exportFile);
      await pages.until(async () => (await pages.text('.import-card input[name=title]')) === 'group-chat', 'the file to be read');
      await pages.click('.import-card .btn-primary');
      await session.waitFor('.preview-card select');
      await pages.click('.preview-card select option', 1);
      await pages.click('.preview-card .analyse-button');
      await session.waitFor('.report-card', 60_000);
      // While the window is open, too (a file removed at exit would hide from the search afterwards).
      expect(sightings([homedir(), privateTmp], [...everyCanary, searchWord], [exportFile])).toEqual([]);

      await pages.goTo('export');
      await pages.click('[data-card="backup"] .btn-primary');
      const dialog = await waitForDialog(20_000);
      pressKeys(dialog, 'ctrl+a');
      typeText(dialog, backup);
      pressKeys(dialog, 'Return');
      await waitForNoDialog(20_000);
      await pages.until(() => Promise.resolve(existsSync(backup) && statSync(backup).size > 0), 'the backup');

      const stored = await pages.stored();
      expect([stored.sessionEntries.length, stored.selfMap.items.length, stored.dialogs.length, stored.dialogReports.length]).toEqual([1, 2, 1, 1]);
      // Closing the window ends Nivra.
      await session.closeWindow();
      await trace.waitForExit();
      open = undefined;
      await session.close();
      modelSaw = (await ollama.requests()).filter((request) => request.path === '/api/chat').map((request) => request.body);
    } finally {
      await open?.close();
      await ollama.close();
    }

    // The backup holds what the person wrote, so the search can find it; nothing else may.
    expect(sightings([userFiles], everyCanary).filter((found) => found.file === backup).map((found) => found.canary).sort()).toEqual([...everyCanary].sort());
    const files = fileCount([homedir(), privateTmp]);
    expect(files).toBeGreaterThan(5);
    expect(sightings([homedir(), privateTmp], everyCanary, [backup, exportFile])).toEqual([]);
    // The document's shared memory never was a file: none in the shared memory folder either.
    expect(sightings(['/dev/shm'], [...everyCanary, searchWord])).toEqual([]);
    // The search left nothing anywhere, the backup included.
    expect(sightings([homedir(), privateTmp, userFiles], [searchWord])).toEqual([]);
    // Those two folders are the whole search: Nivra created nothing anywhere else.
    const searched = (path: string) => [homedir(), privateTmp].some((folder) => path.startsWith(`${folder}/`));
    expect(trace.created().filter((entry) => !searched(entry.path))).toEqual([]);

    // The model saw the note (that is what it is for) and the anonymised speakers, never a name.
    expect(modelSaw.some((body) => body.includes(note))).toBe(true);
    expect(modelSaw.some((body) => body.includes('Person A'))).toBe(true);
    const randomParts = [...speakers.values()].map((name) => name.slice(-12));
    expect(modelSaw.filter((body) => randomParts.some((part) => body.includes(part)))).toEqual([]);

    // The network: loopback only, and something did go there.
    const peers = trace.internetPeers();
    expect(peers).toContain(new URL(ollama.endpoint).host);
    expect(peers.filter((peer) => !isLoopback(peer))).toEqual([]);
    expect(trace.otherFamilies()).toEqual([]);
    console.info(`privacy canaries: ${String(files)} files searched, ${String(peers.length)} internet connections (all loopback), ${String(modelSaw.length)} model requests`);

    // The data file, its temporary file, its snapshots and its folders are the owner's alone.
    const dataFile = dataFileIn(dataHome);
    const dataFolder = dirname(dataFile);
    const snapshotFolder = join(dataFolder, 'snapshots');
    expect([mode(dataFolder), mode(dataFile), mode(snapshotFolder)]).toEqual(['700', '600', '700']);
    // The search above went through the snapshots too: the merge kept one.
    const snapshots = readdirSync(snapshotFolder);
    expect(snapshots).toEqual([expect.stringMatching(/^nivra-snapshot-\d{8}-\d{6}-\d{3}-merge\.bin$/)]);
    expect(snapshots.map((name) => mode(join(snapshotFolder, name)))).toEqual(['600']);
    const created = trace.created();
    expect(created.filter((entry) => entry.path === dataFolder)).toEqual([{ path: dataFolder, mode: '0700' }]);
    expect(created.filter((entry) => entry.path === snapshotFolder)).toEqual([{ path: snapshotFolder, mode: '0700' }]);
    const inDataFolder = created.filter((entry) => dirname(entry.path) === dataFolder && entry.path !== snapshotFolder);
    expect(inDataFolder.map((entry) => entry.path)).toContain(`${dataFile}.tmp`);
    expect(inDataFolder.filter((entry) => entry.mode !== '0600')).toEqual([]);
  });
});
