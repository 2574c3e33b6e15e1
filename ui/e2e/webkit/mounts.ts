// A data folder that runs out of space or turns read-only: real mounts, which
// need root (a mode bit alone does not stop root from writing).
import { execFileSync } from 'node:child_process';
import { closeSync, mkdirSync, openSync, rmSync, writeSync } from 'node:fs';
import { join } from 'node:path';
import { eventually } from '../eventually';

function mount(...args: string[]): void {
  execFileSync('mount', args, { stdio: ['ignore', 'ignore', 'pipe'] });
}

export const canMount = process.getuid?.() === 0;

/** Mounts a small private tmpfs on `folder` (created if missing). */
export function mountSmallDisk(folder: string, bytes: number): void {
  mkdirSync(folder, { recursive: true, mode: 0o700 });
  mount('-t', 'tmpfs', '-o', `size=${String(bytes)},mode=0700`, 'tmpfs', folder);
}

/** Writes a file in `folder` until the disk has no space left; returns its path. */
export function fillUp(folder: string): string {
  const filler = join(folder, 'filler');
  const fd = openSync(filler, 'w');
  const block = Buffer.alloc(4096, 0x2a);
  try {
    for (;;) writeSync(fd, block);
  } catch (error) {
    if ((error as NodeJS.ErrnoException).code !== 'ENOSPC') throw error;
  } finally {
    closeSync(fd);
  }
  return filler;
}

export function freeUp(filler: string): void {
  rmSync(filler);
}

/** Makes `folder` read-only for everyone, root included, until `unmount`. */
export function makeReadOnly(folder: string): void {
  mount('--bind', folder, folder);
  mount('-o', 'remount,ro,bind', folder);
}

/** Unmounts `folder`, waiting while a Nivra that is still ending holds its lock file there. */
export async function unmount(folder: string): Promise<void> {
  // A file the window still had open keeps the mount busy for a moment.
  await eventually(() => {
    execFileSync('umount', [folder], { stdio: ['ignore', 'ignore', 'pipe'] });
    return true;
  }, `${folder} to unmount`, { everyMs: 100 });
}
