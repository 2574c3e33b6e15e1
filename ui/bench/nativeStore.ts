// The store's own save and load, measured natively in the same run by
// nivra-store-bench --saves: the baselines of the window benchmarks.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { join } from 'node:path';

export interface StoreTimes { readonly save: number; readonly load: number }

/**
 * Median store save and load in ms, by document size in bytes: of the sizes
 * given, or else of 1 KB, 1, 10 and 50 MB. With `keychain` the store reads
 * its key from the session's keyring on every save and load, as the app's
 * store does; otherwise from memory.
 */
export function nativeStoreTimes(sizes: readonly number[] = [], { keychain = false } = {}): Map<number, StoreTimes> {
  const tool = process.env.NIVRA_STORE_BENCH;
  if (tool === undefined) throw new Error('NIVRA_STORE_BENCH must name nivra-store-bench');
  const work = mkdtempSync(join(process.env.NIVRA_BENCH_WORK ?? '/tmp', 'nivra-page-bench-'));
  try {
    const lines = execFileSync(tool, [work, '--saves', ...(keychain ? ['--keychain'] : []), ...sizes.map(String)], { encoding: 'utf8' }).trim().split('\n');
    return new Map(lines.map((line) => {
      const [bytes = 0, save = 0, load = 0] = line.split(' ').map(Number);
      return [bytes, { save, load }];
    }));
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
}
