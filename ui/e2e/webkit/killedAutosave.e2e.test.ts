// Nivra killed with SIGKILL while it autosaves, again and again on the same
// data. After every kill the file on disk must be whole and hold a document
// the page saved, no older than the last save the page saw succeed; the next
// start must open exactly that document.
import { existsSync, mkdtempSync, readdirSync, rmSync, watch } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, dirname, join } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { openDataFile } from './dataFileText';
import { storedKey } from './keyring';
import { NivraSession, dataFileIn, procStatFields } from './webdriver';

// `make test` kills 20 times; `make soak` 100 times.
const rounds = Number(process.env.NIVRA_KILL_ROUNDS ?? 20);
const AT = '2026-05-01T10:00:00.000Z';
// Large enough that a save takes a while to write, so kills land inside saves.
const padding = 'x'.repeat(64 * 1024);
// A Self Map of about 1 MB that stays the same through a round: the page
// ships only the changed note, while the host writes the whole file, so most
// of each save cycle is the write that a kill should interrupt.
const selfMapItems = 2000;

function selfMap(items: number, at: string) {
  return {
    items: Array.from({ length: items }, (_, i) => ({
      id: `item_00000000-0000-4000-8000-${i.toString(16).padStart(12, '0')}`, category: 'value',
      text: `value ${String(i)} ${'y'.repeat(400)}`, userEdited: false, createdAt: at, updatedAt: at,
    })),
    updatedAt: at,
  };
}

function entry(round: number, save: number) {
  return { id: 'entry_00000000-0000-4000-8000-000000000000', sessionId: 'desires', content: `round ${String(round)} save ${String(save)} ${padding}`, createdAt: AT, updatedAt: AT };
}

/** The document the page holds after save `save` of `round`, as its text. */
function documentAfter(base: string, round: number, save: number): string {
  return JSON.stringify({ ...(JSON.parse(base) as object), sessionEntries: [entry(round, save)], selfMap: selfMap(selfMapItems, AT) });
}

// Runs in the page: saves one changed document after another through the
// keeper, as fast as they complete, and counts the saves that succeeded.
const saveForeverInPage = `
  const [round, padding, at, selfMap] = arguments;
  const keeper = window.__nivraKeeper;
  window.__confirmed = 0;
  const entry = (save) => ({ id: 'entry_00000000-0000-4000-8000-000000000000', sessionId: 'desires',
    content: 'round ' + round + ' save ' + save + ' ' + padding, createdAt: at, updatedAt: at });
  (async () => {
    for (let save = 1; ; save += 1) {
      keeper.setData((d) => ({ ...d, sessionEntries: [entry(save)], selfMap: save === 1 ? selfMap : d.selfMap }));
      await keeper.flush();
      if (keeper.state.saveError !== undefined) { window.__saveFailed = keeper.state.saveError; return; }
      window.__confirmed = save;
    }
  })();`;

const pageDocument = 'const s = window.__nivraKeeper.state; return s.status === "ready" ? JSON.stringify(s.data) : "status " + s.status;';

const dataHomes: string[] = [];
afterAll(() => { for (const home of dataHomes) rmSync(home, { recursive: true, force: true }); });

async function until<T>(probe: () => Promise<T | undefined>, what: string, timeoutMs = 30_000): Promise<T> {
  const giveUp = Date.now() + timeoutMs;
  for (;;) {
    const value = await probe();
    if (value !== undefined) return value;
    if (Date.now() >= giveUp) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 10));
  }
}

/**
 * Whether every thread of the process has ended. Its open files, and with
 * them the data-folder lock, go only with its last thread: after SIGKILL the
 * main thread can be a zombie while a thread that was writing is still inside
 * the kernel.
 */
function hasExited(pid: number): boolean {
  let threads: string[];
  try {
    threads = readdirSync(`/proc/${String(pid)}/task`);
  } catch {
    return true;
  }
  return threads.every((thread) => {
    try {
      const [state] = procStatFields(`/proc/${String(pid)}/task/${thread}/stat`);
      return state === 'Z' || state === 'X';
    } catch {
      return true;
    }
  });
}

/**
 * Resolves as soon as the temporary file of a save appears beside the data
 * file: a kill then lands while the host is writing it.
 */
function temporaryFileCreated(dataFile: string, timeoutMs = 10_000): { created: Promise<void>; stop: () => void } {
  const temporary = `${basename(dataFile)}.tmp`;
  let stop: () => void = () => undefined;
  const created = new Promise<void>((resolve, reject) => {
    const watcher = watch(dirname(dataFile), (_, name) => {
      if (name === temporary && existsSync(join(dirname(dataFile), temporary))) resolve();
    });
    const timer = setTimeout(() => { reject(new Error('no save began to write within 10 s')); }, timeoutMs);
    stop = () => { clearTimeout(timer); watcher.close(); };
  });
  return { created, stop };
}

/**
 * Starts, saves and kills Nivra once per round, on one data home; returns how
 * many kills left a temporary file. Odd rounds kill at a random moment of the
 * save cycle, even rounds the moment a save starts writing its file.
 */
async function killRounds(dataHome: string, rounds: number[], onDisk: { text?: string }): Promise<number> {
  const dataFile = dataFileIn(dataHome);
  let midSave = 0;
  for (const round of rounds) {
    const session = await NivraSession.start({ dataHome });
    try {
      await session.waitFor('.app-shell', 30_000);
      const base = String(await session.execute(pageDocument));
      if (onDisk.text !== undefined) expect(base === onDisk.text, `the start before round ${String(round)} opens the file`).toBe(true);

      await session.execute(saveForeverInPage, round, padding, AT, selfMap(selfMapItems, AT));
      await until(async () => ((await session.execute('return window.__confirmed;')) as number) > 0 || undefined, 'a first save');
      const pid = session.nivraPid();
      if (pid === undefined) throw new Error('Nivra is not running');
      let confirmed: number;
      if (round % 2 === 1) {
        await new Promise((r) => setTimeout(r, Math.random() * 80));
        confirmed = (await session.execute('return window.__confirmed;')) as number;
        process.kill(pid, 'SIGKILL');
      } else {
        confirmed = (await session.execute('return window.__confirmed;')) as number;
        const writing = temporaryFileCreated(dataFile);
        try {
          await writing.created;
          process.kill(pid, 'SIGKILL');
        } finally {
          writing.stop();
        }
      }
      // Each thread dies when it leaves the kernel, which can take a moment
      // on a busy machine; until the last one has, the process still holds
      // the lock the next start needs.
      await until(async () => Promise.resolve(hasExited(pid) || undefined), `Nivra (pid ${String(pid)}) to exit`, 10_000);

      const key = storedKey();
      if (key === null) throw new Error('no key in the keyring');
      midSave += existsSync(dataFile.replace(/\.bin$/, '.bin.tmp')) ? 1 : 0;
      const text = openDataFile(dataFile, key);
      onDisk.text = text;
      const save = Number(/^round \d+ save (\d+) /.exec((JSON.parse(text) as { sessionEntries: { content: string }[] }).sessionEntries[0]?.content ?? '')?.[1]);
      expect(save, `kill ${String(round)}`).toBeGreaterThanOrEqual(confirmed);
      expect(text === documentAfter(base, round, save), `kill ${String(round)}: the file holds save ${String(save)} exactly`).toBe(true);
    } finally {
      await session.close().catch(() => undefined);
    }
  }
  return midSave;
}

describe('SIGKILL during autosave', () => {
  it(`${String(rounds)} kills: the file stays whole, loses no confirmed save, and the next start opens it`, async () => {
    // Two data homes side by side halve the time; the first round runs alone,
    // so that only one start can create the key.
    const [first, second] = [0, 1].map(() => mkdtempSync(join(tmpdir(), 'nivra-e2e-kill-')));
    if (first === undefined || second === undefined) throw new Error('no data homes');
    dataHomes.push(first, second);
    const roundsFrom = (from: number, to: number) => Array.from({ length: Math.max(0, to - from + 1) }, (_, i) => from + i);
    const firstDisk = {};
    const half = Math.ceil(rounds / 2);
    const midSave = [await killRounds(first, [1], firstDisk), ...await Promise.all([
      killRounds(first, roundsFrom(2, half), firstDisk),
      killRounds(second, roundsFrom(half + 1, rounds), {}),
    ])].reduce((a, b) => a + b, 0);
    console.info(`${String(rounds)} kills during autosave: every file whole and no confirmed save lost; ${String(midSave)} kills left a half-written temporary file`);
    expect(midSave).toBeGreaterThan(0);
  }, 60_000 + rounds * 20_000);
});
