// save_data end to end from the page, for documents of 1 KB to 50 MB: the
// page's JSON serialisation plus the bridge and the store, against the
// serialisation alone plus the store's own save of the same bytes (measured
// natively in the same run by nivra-store-bench --saves). "transport" is the
// floor the bridge cannot go below: the same text posted to the message
// handler without the launch token, which the host refuses unread.
import { it } from 'vitest';
import { NivraSession } from '../e2e/webkit/webdriver';
import { nativeStoreTimes } from './nativeStore';

const sizes: [label: string, bytes: number, runs: number][] = [
  ['1 KB', 1024, 21],
  ['1 MB', 1 << 20, 9],
  ['10 MB', 10 << 20, 5],
  ['50 MB', 50 << 20, 3],
];

// Runs in the page: builds a document of about `bytes` bytes of JSON, then
// times serialising it and serialising + save_data, `runs` times each.
const measureInPage = `
  const [bytes, runs, done] = arguments;
  const notes = [];
  let size = 0;
  for (let i = 0; size < bytes; i++) {
    const note = { id: 'entry_' + crypto.randomUUID(), session: i % 7 + 1,
      text: 'A note along the route, with a few honest words about the day. '.repeat(i % 16 + 1),
      createdAt: new Date(1700000000000 + i * 60000).toISOString() };
    notes.push(note);
    size += JSON.stringify(note).length + 1;
  }
  const document = { schemaVersion: 1, sessionEntries: notes };
  const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
  (async () => {
    const serialise = [];
    const save = [];
    const transport = [];
    let length = 0;
    for (let run = 0; run < runs; run++) {
      let start = performance.now();
      length = JSON.stringify(document).length;
      serialise.push(performance.now() - start);
      start = performance.now();
      await window.__nivraHost.invoke('save_data', { json: JSON.stringify(document) });
      save.push(performance.now() - start);
      const text = JSON.stringify(document);
      start = performance.now();
      await window.webkit.messageHandlers.nivra.postMessage({ text }).catch(() => undefined);
      transport.push(performance.now() - start);
    }
    return { length, serialise: median(serialise), endToEnd: median(save), transport: median(transport) };
  })().then(done, (error) => done({ error: String(error) }));`;

interface Measured { length: number; serialise: number; endToEnd: number; transport: number; error?: string }

it('measures save_data from the page', async () => {
  const session = await NivraSession.start();
  const rows = ['size   serialise  store save  end to end   ratio   transport'];
  try {
    await session.waitFor('.app-shell');
    await session.setScriptTimeout(600_000);
    const results: [string, number, Measured][] = [];
    for (const [label, bytes, runs] of sizes) {
      results.push([label, bytes, (await session.executeAsync(measureInPage, bytes, runs)) as Measured]);
    }
    const saves = nativeStoreTimes();
    for (const [label, bytes, measured] of results) {
      if (measured.error !== undefined) throw new Error(`${label}: ${measured.error}`);
      const store = saves.get(bytes)?.save ?? Number.NaN;
      const ratio = measured.endToEnd / (measured.serialise + store);
      rows.push(`${label.padEnd(6)} ${measured.serialise.toFixed(2).padStart(7)} ms ${store.toFixed(2).padStart(8)} ms ` +
        `${measured.endToEnd.toFixed(2).padStart(8)} ms ${ratio.toFixed(2).padStart(6)}x ` +
        `${measured.transport.toFixed(2).padStart(8)} ms`);
    }
    rows.push('(medians; end to end = serialise + save_data; ratio against serialise + store save; goal <= 1.5x; ' +
      'transport = the same text posted and refused unread)');
  } finally {
    await session.close();
  }
  console.log(rows.join('\n'));
});
