import { appendFileSync } from 'node:fs';

/** Figures go to the file the shell script prints, or to the console. */
export function printLines(lines: readonly string[]): void {
  const out = process.env.NIVRA_BENCH_OUT;
  if (out === undefined || out === '') console.log(lines.join('\n'));
  else appendFileSync(out, `${lines.join('\n')}\n`);
}

export const KEYSTROKES = Number(process.env.NIVRA_BENCH_KEYSTROKES ?? '120');
export const OPENINGS = Number(process.env.NIVRA_BENCH_OPENINGS ?? '7');
/** Pause between keystrokes, so each one is a frame of its own, as in human typing. */
export const KEY_GAP_MS = 40;
export const TYPED = 'the quick brown fox jumps over the lazy dog ';

export interface Figures {
  readonly median: number;
  readonly p95: number;
  readonly max: number;
  readonly count: number;
}

export function figures(samples: readonly number[]): Figures {
  const sorted = [...samples].sort((a, b) => a - b);
  const at = (fraction: number) => sorted[Math.min(sorted.length - 1, Math.floor(fraction * sorted.length))] ?? Number.NaN;
  return { median: at(0.5), p95: at(0.95), max: sorted.at(-1) ?? Number.NaN, count: sorted.length };
}

const ms = (value: number) => `${value.toFixed(1)} ms`;

/** One line: median, p95 and slowest, padded so lines of a block align. */
export function figureLine(label: string, measured: Figures): string {
  return `  ${label.padEnd(44)} median ${ms(measured.median).padStart(9)}, p95 ${ms(measured.p95).padStart(9)}, max ${ms(measured.max).padStart(9)}`;
}

/** A measured case against its baseline, with the ratios of median and p95. */
export function ratioLine(label: string, measured: Figures, baseline: Figures): string {
  return `${figureLine(label, measured)}  (${(measured.median / baseline.median).toFixed(2)}x, p95 ${(measured.p95 / baseline.p95).toFixed(2)}x)`;
}
