// The search index on the benchmark document, in Node (the V8 of Chromium):
// build time against the document's load in the same run, the longest slice
// of the build, heap before and after against the size of the text indexed,
// for the build in slices on the page and for the build whose words are read
// in a worker (the page's slices only hand texts over; the worker's reading
// is timed here on its own), and the time from a query to its results (ranked, resolved, excerpts cut)
// for each keystroke of five-letter queries. The same for MiniSearch, the
// library measured against the index of our own. Prints figures and ratios.
//
// Run by bench/search.sh (node --expose-gc); never fails on speed.

import MiniSearch from 'minisearch';
import { loadAppData } from '../../document/persistence';
import type { StorageBackend } from '../../document/storage';
import type { AppData } from '../../document/types';
import { excerptOf } from '../../search/excerpt';
import { foldWord, WORD } from '../../search/fold';
import { LiveSearchIndex } from '../../search/liveIndex';
import { PostingsBuilder } from '../../search/postings';
import { startBuildInPlace, type StartBuild } from '../../search/postingsBuild';
import { parseQuery, type SearchQuery } from '../../search/query';
import { findingsOf } from '../../search/sources';
import { BENCH_QUERIES, searchBenchDocument } from './benchDocument';

const NOW = new Date('2026-06-01T12:00:00.000Z');
const gc = (globalThis as { gc?: () => void }).gc ?? (() => undefined);

function percentile(values: readonly number[], p: number): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * p))] ?? Number.NaN;
}

const ms = (value: number) => `${value.toFixed(1)} ms`;
const mb = (bytes: number) => `${(bytes / 1e6).toFixed(1)} MB`;

function heap(): number {
  gc();
  gc();
  return process.memoryUsage().heapUsed;
}

/** Every text the index reads, as the index reads them. */
function indexedTexts(data: AppData): string[] {
  return [
    ...data.sessionEntries.flatMap((entry) => [entry.content, entry.aiReflection ?? '']),
    ...data.selfMap.items.map((item) => item.text),
    ...data.dialogs.flatMap((dialog) => dialog.parsedMessages.map((message) => message.text)),
    ...data.dialogReports.flatMap((report) => findingsOf(report).map((finding) => finding.text)),
  ].filter((text) => text !== '');
}

/** What the texts take in V8's heap: one byte a character for Latin-1 strings, two otherwise. */
function textBytes(texts: readonly string[]): number {
  // eslint-disable-next-line no-control-regex -- the Latin-1 range, tab and all
  return texts.reduce((sum, text) => sum + text.length * (/[^\u0000-\u00ff]/.test(text) ? 2 : 1), 0);
}

function backendHolding(text: string): StorageBackend {
  return { kind: 'browser', load: () => Promise.resolve(text), save: () => Promise.resolve(), clear: () => Promise.resolve() };
}

/** Builds the index as the page does, slice after slice; answers the total time and the longest slice. */
function buildOwn(data: AppData, startBuild: StartBuild = () => undefined): { index: LiveSearchIndex; total: number; first: number; longest: number; p95: number; slices: number } {
  const waiting: (() => void)[] = [];
  const index = new LiveSearchIndex((work) => { waiting.push(work); }, undefined, startBuild);
  const start = performance.now();
  index.follow(data);
  const first = performance.now() - start;
  let slices = 0;
  const durations: number[] = [];
  while (waiting.length > 0) {
    const sliceStart = performance.now();
    (waiting.shift() as () => void)();
    durations.push(performance.now() - sliceStart);
    slices += 1;
  }
  const longest = Math.max(...durations);
  const p95 = percentile(durations, 0.95);
  return { index, total: performance.now() - start, first, longest, p95, slices };
}

/** Each keystroke of each query from its second letter: search, resolve and cut the excerpts shown. */
function keystrokeTimes(search: (query: string) => void, rounds: number): number[] {
  const times: number[] = [];
  for (let round = 0; round < rounds; round += 1) {
    for (const query of BENCH_QUERIES) {
      for (let length = 2; length <= query.length; length += 1) {
        const start = performance.now();
        search(query.slice(0, length));
        times.push(performance.now() - start);
      }
    }
  }
  return times;
}

async function main(): Promise<void> {
  const data = searchBenchDocument();
  const text = JSON.stringify(data);
  const texts = indexedTexts(data);
  const indexedBytes = textBytes(texts);
  const loads: number[] = [];
  for (let round = 0; round < 3; round += 1) {
    const start = performance.now();
    await loadAppData({ backend: backendHolding(text), now: NOW });
    loads.push(performance.now() - start);
  }
  const load = percentile(loads, 0.5);
  console.log(`search index · document ${mb(text.length)}: ${String(data.sessionEntries.length)} notes with reflections, ${String(data.selfMap.items.length)} Self Map items, ${String(data.dialogs.reduce((sum, dialog) => sum + dialog.parsedMessages.length, 0))} messages, ${String(texts.length)} texts, ${mb(indexedBytes)} of text in the heap`);
  console.log(`  document load (parse, normalise, purge), median of 3: ${ms(load)} (baseline)`);

  // Our own index, its words read in a worker: the heap it takes on the page.
  buildOwn(data).index.drop(); // warm-up
  // What the load left is dropped at the first wait after it: before measuring.
  await Promise.resolve();
  const awayBefore = heap();
  const own = buildOwn(data, startBuildInPlace);
  await Promise.resolve();
  const ownMemory = heap() - awayBefore;

  // The same built in slices on the page, words and all.
  const before = heap();
  const inSlices = buildOwn(data);
  const slicesMemory = heap() - before;
  inSlices.index.drop();
  console.log(`  own index in slices on the page: build ${ms(inSlices.total)} = ${(inSlices.total / load).toFixed(2)}× the load, taking in the document ${ms(inSlices.first)}, then ${String(inSlices.slices)} slices, longest ${ms(inSlices.longest)} (p95 ${ms(inSlices.p95)}); heap +${mb(slicesMemory)} = ${(slicesMemory / indexedBytes).toFixed(2)}× the text`);

  // Words read in a worker: the page's part (numbering and handing texts
  // over, batch by batch) and the worker's (folding, freezing), timed apart.
  const handed: [Int32Array, readonly string[]][] = [];
  const collect: StartBuild = () => ({
    add: (docs, batch) => { handed.push([docs, batch]); },
    finish: () => new Promise(() => undefined),
    cancel: () => undefined,
  });
  const handOver = buildOwn(data, collect);
  handOver.index.drop();
  const reads: number[] = [];
  for (let round = 0; round < 2; round += 1) {
    const start = performance.now();
    const builder = new PostingsBuilder();
    for (const [docs, batch] of handed) builder.add(docs, batch);
    builder.finish();
    reads.push(performance.now() - start);
  }
  const workerRead = Math.min(...reads);
  handed.length = 0;
  const total = handOver.total + workerRead;
  console.log(`  own index, words read in a worker: build ${ms(total)} = ${(total / load).toFixed(2)}× the load, of which the page's ${String(handOver.slices)} slices handing texts over ${ms(handOver.total)}, longest ${ms(handOver.longest)} (p95 ${ms(handOver.p95)}), and the worker's reading ${ms(workerRead)}`);
  console.log(`  own index, words read in a worker: heap on the page +${mb(ownMemory)} = ${(ownMemory / indexedBytes).toFixed(2)}× the text (goal ≤ 1.5×)`);
  const ownTimes = keystrokeTimes((query) => {
    const parsed = parseQuery(query);
    const answer = own.index.search(parsed, 10);
    if (parsed.kind === 'terms') for (const group of answer.groups) for (const result of group.results) excerptOf(result.text, parsed);
  }, 20);
  console.log(`  own index: keystroke to results (ranked, resolved, excerpts cut), ${String(ownTimes.length)} keystrokes: p50 ${ms(percentile(ownTimes, 0.5))}, p95 ${ms(percentile(ownTimes, 0.95))} = ${(percentile(ownTimes, 0.95) / 16).toFixed(2)}× a 16 ms frame`);
  const incremental: number[] = [];
  let current = data;
  for (let n = 0; n < 50; n += 1) {
    const items = current.selfMap.items.map((item, index) => (index === 0 ? { ...item, text: `${item.text}x` } : item));
    current = { ...current, selfMap: { ...current.selfMap, items } };
    const start = performance.now();
    own.index.follow(current);
    incremental.push(performance.now() - start);
  }
  console.log(`  own index: following one Self Map keystroke, p95 ${ms(percentile(incremental, 0.95))}`);

  // MiniSearch over the same texts, folded the same way.
  const docs = texts.map((body, id) => ({ id, body }));
  const buildMini = () => {
    const mini = new MiniSearch<{ id: number; body: string }>({
      fields: ['body'],
      tokenize: (body) => body.match(WORD) ?? [],
      processTerm: (term) => foldWord(term),
      searchOptions: { prefix: true, combineWith: 'OR' },
    });
    mini.addAll(docs);
    return mini;
  };
  buildMini();
  const miniBefore = heap();
  const miniStart = performance.now();
  const mini = buildMini();
  const miniBuild = performance.now() - miniStart;
  const miniMemory = heap() - miniBefore;
  console.log(`  MiniSearch 7: build ${ms(miniBuild)} = ${(miniBuild / load).toFixed(2)}× the load, in one task; heap +${mb(miniMemory)} = ${(miniMemory / indexedBytes).toFixed(2)}× the text`);
  const miniTimes = keystrokeTimes((query) => {
    const parsed: SearchQuery = parseQuery(query);
    if (parsed.kind !== 'terms') return;
    mini.search(parsed.words.join(' '));
  }, 5);
  console.log(`  MiniSearch 7: keystroke to its ranked list (before grouping, excerpts), p50 ${ms(percentile(miniTimes, 0.5))}, p95 ${ms(percentile(miniTimes, 0.95))} = ${(percentile(miniTimes, 0.95) / 16).toFixed(2)}× a 16 ms frame`);
}

await main();
