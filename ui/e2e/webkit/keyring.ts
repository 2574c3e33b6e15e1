// The test session's keyring daemon (scripts/private-home.sh), stopped,
// locked and brought back the way a desktop session can lose it.
import { execFileSync, spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { eventually } from '../eventually';

const keyItem = ['service', 'app.nivra', 'account', 'data-encryption-key'];

function run(program: string, args: string[], input?: string): string {
  return execFileSync(program, args, { encoding: 'utf8', input, stdio: ['pipe', 'pipe', 'pipe'] });
}

/** The process that owns the Secret Service on the session bus, or null when none does. */
export function secretServicePid(): number | null {
  const answer = spawnSync('dbus-send', ['--session', '--print-reply=literal', '--dest=org.freedesktop.DBus', '/',
    'org.freedesktop.DBus.GetConnectionUnixProcessID', 'string:org.freedesktop.secrets'], { encoding: 'utf8' });
  const pid = /uint32 (\d+)/.exec(answer.stdout);
  return answer.status === 0 && pid?.[1] ? Number(pid[1]) : null;
}

/** A variable of a running process's environment. */
export function environmentOf(pid: number, name: string): string | undefined {
  const entry = readFileSync(`/proc/${String(pid)}/environ`, 'latin1').split('\0').find((line) => line.startsWith(`${name}=`));
  return entry?.slice(name.length + 1);
}

async function until(check: () => boolean, what: string, timeoutMs = 10_000): Promise<void> {
  await eventually(check, what, { timeoutMs });
}

/** Ends the keyring daemon, as a crash or a logout of another session would. */
export async function stopKeyringDaemon(): Promise<void> {
  const pid = secretServicePid();
  if (pid === null) throw new Error('no keyring daemon is running');
  process.kill(pid, 'SIGTERM');
  await until(() => secretServicePid() !== pid, 'the keyring daemon to leave the bus');
}

/** Locks the login keyring, as a screen lock or a timeout does. */
export function lockKeyring(): void {
  run('gdbus', ['call', '--session', '--dest', 'org.freedesktop.secrets', '--object-path', '/org/freedesktop/secrets',
    '--method', 'org.freedesktop.Secret.Service.Lock', "['/org/freedesktop/secrets/collection/login']"]);
}

/** A fresh daemon, unlocked with the test password, in place of whatever runs now. */
export async function restartUnlockedKeyring(): Promise<void> {
  const password = process.env.NIVRA_TEST_KEYRING_PASSWORD;
  if (password === undefined) throw new Error('run this inside scripts/private-home.sh');
  // The daemon forks and keeps running: leave it no pipe to hold open.
  execFileSync('gnome-keyring-daemon', ['--replace', '--unlock', '--components=secrets'],
    { input: password, stdio: ['pipe', 'ignore', 'ignore'] });
  await until(() => storedKey() !== null, 'the keyring to answer again');
}

/** The key's password as the keyring holds it, or null when there is none (ask only while unlocked: a locked keyring would prompt). */
export function storedKey(): string | null {
  const lookup = spawnSync('secret-tool', ['lookup', ...keyItem], { encoding: 'utf8', timeout: 10_000 });
  return lookup.status === 0 && lookup.stdout !== '' ? lookup.stdout : null;
}
