// Load (parse + normalise + purge) and save (serialise) of large documents,
// against plain JSON.parse / JSON.stringify of the same text in the same run.

import { loadAppData, saveAppData } from '../document/persistence';
import { readDocumentLists } from '../document/readers/documentLists';
import type { StorageBackend } from '../document/storage';
import { makeDocument } from './makeDocument';

const NOW = new Date('2026-06-01T12:00:00.000Z');

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)] ?? Number.NaN;
}

async function timed(run: () => unknown): Promise<number> {
  const start = performance.now();
  await run();
  return performance.now() - start;
}

function backendHolding(text: string): StorageBackend & { written: string } {
  return {
    kind: 'browser',
    written: '',
    load: () => Promise.resolve(text),
    save(written) {
      this.written = written;
      return Promise.resolve();
    },
    clear: () => Promise.resolve(),
  };
}

async function measure(label: string, megabytes: number, rounds: number): Promise<void> {
  const text = JSON.stringify(makeDocument(megabytes * 1_000_000, NOW));
  const backend = backendHolding(text);
  const data = await loadAppData({ backend, now: NOW });
  const times = { parse: [] as number[], load: [] as number[], stringify: [] as number[], save: [] as number[], readers: [] as number[] };
  for (let round = 0; round < rounds; round += 1) {
    // Alternate the order so that neither side always runs on a warmer heap.
    const pairs: [keyof typeof times, () => unknown][] = [
      ['parse', () => JSON.parse(text) as unknown],
      ['load', () => loadAppData({ backend, now: NOW })],
      ['stringify', () => JSON.stringify(data)],
      ['save', () => saveAppData(data, backend)],
      ['readers', () => readDocumentLists(data, NOW.toISOString())],
    ];
    for (const [name, run] of round % 2 === 0 ? pairs : pairs.reverse()) times[name].push(await timed(run));
  }
  const [parse, load, stringify, save, readers] = [times.parse, times.load, times.stringify, times.save, times.readers].map(median) as [number, number, number, number, number];
  const ms = (value: number) => `${value.toFixed(1)} ms`;
  const purged = data.dialogs.filter((dialog) => dialog.messagesPurgedAt !== undefined).length;
  console.log(`${label}: ${(text.length / 1_000_000).toFixed(1)} MB, ${data.dialogs.length} dialogs (${purged} purged at load), median of ${rounds}`);
  console.log(`  load ${ms(load)} vs JSON.parse ${ms(parse)}: ${(load / parse).toFixed(2)}x (goal <= 2x)`);
  console.log(`  of the load, the element readers take ${ms(readers)} (${((readers / load) * 100).toFixed(0)}%)`);
  console.log(`  save ${ms(save)} vs JSON.stringify ${ms(stringify)}: ${(save / stringify).toFixed(2)}x (goal <= 1.2x)`);
  if (backend.written !== JSON.stringify(data)) console.log('  (the saved text is not the serialised document!)');
}

await measure('10 MB document', 10, 7);
await measure('50 MB document', 50, 5);
