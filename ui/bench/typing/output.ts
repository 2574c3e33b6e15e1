import { appendFileSync } from 'node:fs';

/** Figures go to the file the shell script prints, or to the console. */
export function printLines(lines: readonly string[]): void {
  const out = process.env.NIVRA_BENCH_OUT;
  if (out === undefined || out === '') console.log(lines.join('\n'));
  else appendFileSync(out, `${lines.join('\n')}\n`);
}

export const KEYSTROKES = Number(process.env.NIVRA_BENCH_KEYSTROKES ?? '120');
export const OPENINGS = 7;
/** Pause between keystrokes, so each one is a frame of its own, as in human typing. */
export const KEY_GAP_MS = 40;
export const TYPED = 'the quick brown fox jumps over the lazy dog ';

export function median(values: readonly number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)] ?? Number.NaN;
}
