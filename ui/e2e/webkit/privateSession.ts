// Setup of every window test file (vitest.e2e.config.ts): a private session of
// its own, started by scripts/in-session.sh (a virtual X display, a session
// bus and a throwaway home with an unlocked keyring). Files then run side by
// side without sharing a display, a keyring or a home, and one file started
// alone needs no session around it.
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { afterAll } from 'vitest';
import { eventually } from '../eventually';

// What the session sets for the programs it runs; the rest of the worker's
// environment (NIVRA_BINARY, FC_SEED, …) stays as it was.
const SESSION_VARIABLES = /^(DISPLAY|XAUTHORITY|DBUS_SESSION_BUS_ADDRESS|HOME|XDG_[A-Z_]+|NIVRA_TEST_KEYRING_PASSWORD)$/;

const inSession = resolve(import.meta.dirname, '../../../scripts/in-session.sh');
const folder = mkdtempSync(join(tmpdir(), 'nivra-e2e-session-'));
const environmentFile = join(folder, 'environment');

// The session writes its environment out, then holds until its input closes.
const session = spawn(inSession, ['bash', '-c', 'env -0 >"$0.part" && mv "$0.part" "$0" && cat >/dev/null', environmentFile], {
  stdio: ['pipe', 'ignore', 'inherit'],
});
const ended = new Promise<void>((done) => session.once('exit', () => { done(); }));

await eventually(() => existsSync(environmentFile) || session.exitCode !== null, 'the private session to start', { timeoutMs: 60_000 });
if (!existsSync(environmentFile)) throw new Error(`the private session ended at once (status ${String(session.exitCode)})`);
for (const entry of readFileSync(environmentFile, 'utf8').split('\0')) {
  const split = entry.indexOf('=');
  const name = entry.slice(0, split);
  if (split > 0 && SESSION_VARIABLES.test(name)) process.env[name] = entry.slice(split + 1);
}

afterAll(async () => {
  session.stdin.end();
  await Promise.race([ended, new Promise((r) => setTimeout(r, 15_000))]);
  if (session.exitCode === null) session.kill('SIGTERM');
  rmSync(folder, { recursive: true, force: true });
});
