// Backup and restore of large documents. Backup: building the file text and
// writing it, against JSON.stringify(doc, null, 2) and a plain write of the
// same bytes. Restore: reading the file text back into a checked, normalised
// document, against JSON.parse and normalisation of the same text.

import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { normalizeAppData } from '../../document/normalize';
import { buildBackup, readBackup } from '../../export/backup';
import { makeDocument } from '../makeDocument';

const NOW = new Date('2026-06-01T12:00:00.000Z');

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)] ?? Number.NaN;
}

function timed(run: () => unknown): number {
  const start = performance.now();
  run();
  return performance.now() - start;
}

function measure(label: string, megabytes: number, rounds: number, directory: string): void {
  const data = makeDocument(megabytes * 1_000_000, NOW);
  const backupPath = join(directory, 'nivra-backup.json');
  const plainPath = join(directory, 'plain.json');
  const backupText = buildBackup(data, NOW);
  const times = { backup: [] as number[], plainWrite: [] as number[], restore: [] as number[], plainRead: [] as number[] };
  for (let round = 0; round < rounds; round += 1) {
    const pairs: [keyof typeof times, () => unknown][] = [
      ['backup', () => { writeFileSync(backupPath, buildBackup(data, NOW)); }],
      ['plainWrite', () => { writeFileSync(plainPath, JSON.stringify(data, null, 2)); }],
      ['restore', () => readBackup(backupText)],
      ['plainRead', () => normalizeAppData((JSON.parse(backupText) as { data: unknown }).data)],
    ];
    // Alternate the order so that neither side always runs on a warmer heap.
    for (const [name, run] of round % 2 === 0 ? pairs : pairs.reverse()) times[name].push(timed(run));
  }
  const [backup, plainWrite, restore, plainRead] = [times.backup, times.plainWrite, times.restore, times.plainRead].map(median) as [number, number, number, number];
  const ms = (value: number) => `${value.toFixed(1)} ms`;
  console.log(`${label}: backup file ${(backupText.length / 1_000_000).toFixed(1)} MB, median of ${rounds}`);
  console.log(`  backup ${ms(backup)} vs stringify(doc, null, 2) + write ${ms(plainWrite)}: ${(backup / plainWrite).toFixed(2)}x (goal <= 1.5x)`);
  console.log(`  restore ${ms(restore)} vs parse + normalise ${ms(plainRead)}: ${(restore / plainRead).toFixed(2)}x (goal <= 1.5x)`);
}

const directory = mkdtempSync(join(tmpdir(), 'nivra-backup-bench-'));
try {
  measure('10 MB document', 10, 11, directory);
  measure('50 MB document', 50, 5, directory);
} finally {
  rmSync(directory, { recursive: true, force: true });
}
