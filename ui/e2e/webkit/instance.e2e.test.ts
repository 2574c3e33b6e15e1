// Starting Nivra twice, as a user would from the menu: one running copy per
// session hands over to the other, and copies that cannot see each other meet
// at the data directory's lock. Each start here is a plain start (no
// automation), in a data home of its own.
import { execFileSync, spawn, spawnSync, type ChildProcess } from 'node:child_process';
import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { dataFileIn, nivraBinary } from './webdriver';
import { eventually } from '../eventually';

const keyringPassword = process.env.NIVRA_TEST_KEYRING_PASSWORD ?? 'nivra-test';
const cleanups: (() => void | Promise<void>)[] = [];

afterEach(async () => {
  for (const cleanup of cleanups.splice(0).reverse()) await cleanup();
});

function scratchDir(prefix: string): string {
  const dir = mkdtempSync(join(tmpdir(), prefix));
  cleanups.push(() => {
    // A session's desktop portal mounts its document folder in the runtime
    // directory and lets go shortly after the session ends.
    try {
      rmSync(dir, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
    } catch {
      spawnSync('fusermount3', ['-u', '-z', join(dir, 'doc')]);
      rmSync(dir, { recursive: true, force: true });
    }
  });
  return dir;
}

async function exited(child: ChildProcess): Promise<void> {
  if (child.exitCode !== null || child.signalCode !== null) return;
  await Promise.race([new Promise((r) => child.once('exit', r)), new Promise((r) => setTimeout(r, 10_000))]);
}

/** Starts a long-running process that the test stops at its end. */
function background(command: string, args: string[], env: NodeJS.ProcessEnv): ChildProcess {
  const child = spawn(command, args, { env: { ...process.env, ...env }, stdio: 'ignore' });
  cleanups.push(async () => { child.kill('SIGTERM'); await exited(child); });
  return child;
}

/** A second start: runs to its end and reports how it ended. */
function startAgain(command: string, args: string[], env: NodeJS.ProcessEnv): { status: number | null; stderr: string } {
  const run = spawnSync(command, args, { env: { ...process.env, ...env }, encoding: 'utf8', timeout: 60_000 });
  return { status: run.status, stderr: run.stderr };
}

async function until(what: string, probe: () => boolean, timeoutMs = 30_000): Promise<void> {
  await eventually(probe, what, { timeoutMs, everyMs: 100 });
}

/** Every file under a directory with its content's hash and its change time. */
function snapshot(dir: string): Record<string, string> {
  const files: Record<string, string> = {};
  for (const name of readdirSync(dir, { recursive: true, encoding: 'utf8' })) {
    const path = join(dir, name);
    const stat = statSync(path);
    if (!stat.isFile()) continue;
    files[name] = `${createHash('sha256').update(readFileSync(path)).digest('hex')} ${String(stat.mtimeMs)}`;
  }
  return files;
}

/** The first visible window that `xdotool search` finds, once it is on screen. */
function findWindow(...criteria: string[]): string {
  return execFileSync('xdotool', ['search', '--sync', '--onlyvisible', ...criteria], { encoding: 'utf8', timeout: 30_000 })
    .trim().split('\n')[0] ?? '';
}

/** The installed desktop entry as the build wrote it, beside the binary's build folder. */
const desktopEntry = join(dirname(nivraBinary), '../../data/app.nivra.desktop');

function focusedWindow(): string {
  return spawnSync('xdotool', ['getwindowfocus'], { encoding: 'utf8' }).stdout.trim();
}

describe('starting Nivra twice', () => {
  it('in one desktop session: the second start brings the window forward and exits', async () => {
    const dataHome = scratchDir('nivra-e2e-instance-');
    const first = background(nivraBinary, [], { XDG_DATA_HOME: dataHome });
    const window = findWindow('--pid', String(first.pid));
    await until('the first save', () => existsSync(dataFileIn(dataHome)));
    // The dock finds the menu entry by the window's class and application id.
    const properties = execFileSync('xprop', ['-id', window, 'WM_CLASS', '_GTK_APPLICATION_ID'], { encoding: 'utf8' });
    const startupClass = /^StartupWMClass=(.*)$/m.exec(readFileSync(desktopEntry, 'utf8'))?.[1];
    expect(properties).toContain(`WM_CLASS(STRING) = "nivra", "${startupClass ?? '(none)'}"`);
    expect(properties).toContain('_GTK_APPLICATION_ID(UTF8_STRING) = "app.nivra"');

    // Something else has the focus when Nivra is started again.
    background('xmessage', ['-name', 'elsewhere', 'another program'], {});
    const other = findWindow('--classname', '^elsewhere$');
    execFileSync('xdotool', ['windowfocus', '--sync', other]);
    expect(focusedWindow()).toBe(other);
    const before = snapshot(dataHome);

    const second = startAgain(nivraBinary, [], { XDG_DATA_HOME: dataHome });
    expect(second).toMatchObject({ status: 0 });
    await until('the running window to take the focus', () => focusedWindow() === window, 10_000);
    expect(first.exitCode).toBeNull();
    expect(snapshot(dataHome)).toEqual(before);
  });

  it('behind a window that does not answer: the second start gives up, says Nivra is running and touches nothing', async () => {
    const dataHome = scratchDir('nivra-e2e-instance-');
    const first = background(nivraBinary, [], { XDG_DATA_HOME: dataHome });
    findWindow('--pid', String(first.pid));
    await until('the first save', () => existsSync(dataFileIn(dataHome)));
    const before = snapshot(dataHome);
    // Frozen, as behind a keyring prompt: it holds its name on the bus and
    // its lock, but answers nothing.
    first.kill('SIGSTOP');
    try {
      const second = startAgain(nivraBinary, [], { XDG_DATA_HOME: dataHome });
      expect(second.status).not.toBe(0);
      expect(second.stderr).toContain('Nivra is already running');
    } finally {
      first.kill('SIGCONT');
    }
    expect(snapshot(dataHome)).toEqual(before);
  });

  it('in two sessions that share no bus: the second says Nivra is already running and touches nothing', async () => {
    const dataHome = scratchDir('nivra-e2e-instance-');
    // Each session has its own bus, runtime directory and keyring daemon;
    // the keyring's files and the data are the user's one set.
    const session = (): NodeJS.ProcessEnv => ({ XDG_DATA_HOME: dataHome, XDG_RUNTIME_DIR: scratchDir('nivra-e2e-runtime-') });
    const withKeyring = 'printf %s "$1" | gnome-keyring-daemon --unlock --components=secrets >/dev/null && exec "$2"';
    const first = background('dbus-run-session', ['--', 'sh', '-c', withKeyring, 'sh', keyringPassword, nivraBinary], session());
    // The program itself, not its session, is what the test stops.
    cleanups.push(async () => { spawnSync('pkill', ['-TERM', '-P', String(first.pid)]); await exited(first); });
    await until('the first save', () => existsSync(dataFileIn(dataHome)));
    const before = snapshot(dataHome);
    expect(Object.keys(before)).toEqual(expect.arrayContaining(['app.nivra/nivra-data.bin', expect.stringMatching(/^keyrings\//)]));

    const second = startAgain('dbus-run-session', ['--', nivraBinary], session());
    expect(second.status).not.toBe(0);
    expect(second.stderr).toContain('Nivra is already running');
    expect(snapshot(dataHome)).toEqual(before);
  });
});

describe('a data directory Nivra cannot write', () => {
  it('stops the start with a clear message rather than a window that cannot save', () => {
    const dataHome = scratchDir('nivra-e2e-readonly-');
    const directory = join(dataHome, 'app.nivra');
    mkdirSync(directory, { mode: 0o700 });
    // A read-only mount binds even the superuser, unlike file modes.
    const readOnly = 'mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" "$1" && exec "$2"';
    const start = startAgain('unshare', ['--map-root-user', '--mount', 'sh', '-c', readOnly, 'sh', dataHome, nivraBinary], { XDG_DATA_HOME: dataHome });
    expect(start.status).not.toBe(0);
    expect(start.stderr).toContain(`Nivra cannot use its data folder ${directory}`);
    expect(readdirSync(directory)).toEqual([]);
  });
});
