// The autosave in the real window, for documents of 1, 10 and 50 MB shaped
// like a long-used one (most of it in stored dialogs), through the page's own
// keeper and storage backend:
// - autosave after editing one Self Map item, end to end, against the store's
//   own save of a file of exactly that size, its key in the session's keyring
//   as in the app (measured natively in the same run);
// - the page's main-thread time of that autosave (diff, serialising the
//   changed member, encoding and handing over the body: everything until
//   the page's next task can run);
// - a whole save (a new dialog of the document's size) against the page's
//   JSON.stringify plus the store's save;
// - load_data plus JSON.parse against the store's load plus JSON.parse.
// Each on both routes of the document's bytes: the web-process extension's
// shared memory, and the script messages and scheme posts of a page without
// it (NIVRA_AUTOSAVE_ROUTES=shared or =messages runs one).
import { it } from 'vitest';
import { NivraSession } from '../e2e/webkit/webdriver';
import { makeDocument } from './makeDocument';
import { nativeStoreTimes } from './nativeStore';

// Edits are cheap to repeat, and their first few after a large change pay
// for the script engine's collection of that change's garbage; enough of them
// show what a person typing on meets, and the slowest is printed too.
const sizes: [label: string, bytes: number, edits: number, runs: number][] = [
  ['1 MB', 1 << 20, 15, 9],
  ['10 MB', 10 << 20, 15, 7],
  ['50 MB', 50 << 20, 9, 5],
];

const measureInPage = `
  const [text, edits, runs, done] = arguments;
  const keeper = window.__nivraKeeper;
  const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
  // The page's next task: it runs once the save's synchronous work and the
  // promise reactions it queued are done, and the page waits for the host.
  const nextTask = () => new Promise((resolve) => {
    const { port1, port2 } = new MessageChannel();
    port1.onmessage = () => { port1.close(); resolve(performance.now()); };
    port2.postMessage(null);
  });
  // The screens draw each new document after a change; that is not the save's work.
  const settle = () => new Promise((resolve) => setTimeout(resolve, 100));
  (async () => {
    keeper.setData(() => JSON.parse(text));
    await settle();
    await keeper.flush();
    const edit = [], page = [], whole = [], stringify = [], load = [], parse = [];
    // One kind of save after another: the garbage a whole save or a load
    // leaves (a document's worth) would otherwise be collected during the
    // next edit's save and billed to it.
    for (let run = 0; run < edits; run++) {
      keeper.setData((d) => ({ ...d, selfMap: { ...d.selfMap, updatedAt: new Date().toISOString(),
        items: d.selfMap.items.map((item, i) => i === 0 ? { ...item, text: item.text + ' ·' + run } : item) } }));
      await settle();
      const start = performance.now();
      const flushed = keeper.flush();
      const handedOver = await nextTask();
      await flushed;
      edit.push(performance.now() - start);
      page.push(handedOver - start);
    }
    for (let run = 0; run < runs; run++) {
      // A whole save's worth: the document's dialogs replaced by new ones.
      keeper.setData((d) => ({ ...d, dialogs: JSON.parse(JSON.stringify(d.dialogs)) }));
      await settle();
      const start = performance.now();
      await keeper.flush();
      whole.push(performance.now() - start);
    }
    // The baseline's serialisation in the same quiet state as a save starts
    // in, not straight after one, when its garbage is being collected.
    for (let run = 0; run < runs; run++) {
      await settle();
      const start = performance.now();
      JSON.stringify(keeper.state.data);
      stringify.push(performance.now() - start);
    }
    for (let run = 0; run < runs; run++) {
      await settle();
      const start = performance.now();
      const loaded = await window.__nivraHost.invoke('load_data', {});
      const parseStart = performance.now();
      JSON.parse(loaded);
      parse.push(performance.now() - parseStart);
      load.push(performance.now() - start);
    }
    const state = keeper.state;
    // What the store writes: the document's text as UTF-8.
    return { bytes: new TextEncoder().encode(JSON.stringify(state.data)).length, saveError: state.saveError ?? null, edit: median(edit), slowestEdit: Math.max(...edit), page: median(page),
      whole: median(whole), stringify: median(stringify), load: median(load), parse: median(parse) };
  })().then(done, (error) => done({ error: String(error) }));`;

interface Measured {
  bytes: number; saveError: string | null; edit: number; slowestEdit: number; page: number; whole: number;
  stringify: number; load: number; parse: number; error?: string;
}

const ms = (value: number) => `${value.toFixed(1).padStart(7)} ms`;
const ratio = (value: number) => `${value.toFixed(2).padStart(5)}x`;

type Route = 'shared' | 'messages';
const routes = (process.env.NIVRA_AUTOSAVE_ROUTES ?? 'shared,messages').split(',') as Route[];

it('measures the autosave from the page', async () => {
  const rows = [
    'route    size    UTF-8     store save | one edit  ratio  (slowest)   page main | whole save ratio | load + parse ratio',
  ];
  const results: [string, Route, Measured][] = [];
  for (const [label, bytes, edits, runs] of sizes) for (const route of routes) {
    // A window of its own for each size, as a person has one document: the
    // garbage of a smaller one would otherwise be collected during the saves
    // of the next.
    const session = await NivraSession.start({ documentChannel: route });
    try {
      await session.waitFor('.app-shell');
      await session.setScriptTimeout(600_000);
      const text = JSON.stringify(makeDocument(bytes, new Date()));
      results.push([label, route, (await session.executeAsync(measureInPage, text, edits, runs)) as Measured]);
    } finally {
      await session.close();
    }
  }
  for (const [label, , m] of results) {
    if (m.error !== undefined) throw new Error(`${label}: ${m.error}`);
    if (m.saveError !== null) throw new Error(`${label}: ${m.saveError}`);
  }
  // The baseline saves and loads exactly as many bytes as each document
  // has, with its key in the keyring as the app keeps it.
  const store = nativeStoreTimes(results.map(([, , m]) => m.bytes), { keychain: true });
  for (const [label, route, m] of results) {
    const { save = Number.NaN, load = Number.NaN } = store.get(m.bytes) ?? {};
    const size = `${(m.bytes / (1 << 20)).toFixed(1)} MB`;
    rows.push(`${route.padEnd(8)} ${label.padEnd(6)} ${size.padStart(8)} ${ms(save)} | ${ms(m.edit)} ${ratio(m.edit / save)} (${ms(m.slowestEdit)}) ${ms(m.page)} | ` +
      `${ms(m.whole)} ${ratio(m.whole / (m.stringify + save))} | ${ms(m.load)} ${ratio(m.load / (load + m.parse))}`);
  }
  rows.push('(medians; route = shared: the web-process extension\'s shared memory, messages: script messages and scheme posts; ' +
    'one edit = one Self Map item changed, end to end, ratio against the store save, goal <= 1.3x at 10 and 50 MB, and its slowest run; ' +
    'page main = page main-thread time of it, goal <= 16 ms at 50 MB; whole save = all dialogs new, ratio against ' +
    'JSON.stringify + store save, goal <= 1.3x; load + parse = load_data + JSON.parse against the store load + ' +
    'JSON.parse, goal <= 1.3x; UTF-8 = the document\'s size as stored, which the store figures are for; the store reads its key from the keyring, as in the app)');
  console.log(rows.join('\n'));
}, 1_800_000);
