// A destructive step's page-side delay from its snapshot, in the real window,
// with a 1 MB and a 50 MB document stored: the step (deleting a note) applied through
// the keeper until the page holds the new document, with the host keeping a
// snapshot first, against the same step without one, interleaved. The
// copy itself runs on the host's store thread; the page does not wait on it.
// "kept" is when the snapshot was answered and the step's save could go.
import { it } from 'vitest';
import { NivraSession } from '../e2e/webkit/webdriver';

const runs = 7;

// Runs in the page: stores a document of about `bytes` bytes and reloads on it.
const storeDocument = `
  const [bytes, done] = arguments;
  const keeper = window.__nivraKeeper;
  const at = new Date(1700000000000).toISOString();
  const sessionEntries = [];
  let size = 0;
  for (let i = 0; size < bytes; i++) {
    const entry = { id: 'entry_' + i, sessionId: 'desires',
      content: 'A note along the route, with a few honest words about the day. '.repeat(i % 16 + 1),
      createdAt: at, updatedAt: at };
    sessionEntries.push(entry);
    size += JSON.stringify(entry).length + 1;
  }
  keeper.setData((d) => ({ ...d, sessionEntries }));
  keeper.settle().then(() => done(sessionEntries.length), (error) => done(String(error)));`;

const measureInPage = `
  const [runs, done] = arguments;
  const keeper = window.__nivraKeeper;
  const frames = () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
  const dropFirst = (d) => ({ ...d, sessionEntries: d.sessionEntries.slice(1) });
  const take = () => window.__nivraHost.invoke('take_snapshot', { reason: 'delete-note' }).then(() => undefined);
  const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
  (async () => {
    const plain = [], snapshot = [], kept = [];
    for (let run = 0; run < runs; run++) {
      for (const guarded of [false, true]) {
        await keeper.settle();
        const start = performance.now();
        const step = await keeper.applyStep(dropFirst, guarded ? take : undefined);
        const applied = performance.now() - start;
        await frames();
        step.release();
        if (guarded) {
          await step.kept;
          kept.push(performance.now() - start);
          snapshot.push(applied);
        } else {
          plain.push(applied);
        }
      }
    }
    return { plain: median(plain), snapshot: median(snapshot), kept: median(kept) };
  })().then(done, (error) => done({ error: String(error) }));`;

interface Measured { plain: number; snapshot: number; kept: number; error?: string }

it('measures the page-side delay of a step from its snapshot', async () => {
  const session = await NivraSession.start();
  const rows = ['size   step applied  with snapshot  delay     snapshot answered'];
  try {
    await session.waitForFirstSave();
    await session.setScriptTimeout(600_000);
    for (const [label, bytes] of [['1 MB', 1 << 20], ['50 MB', 50 << 20]] as const) {
      const stored = await session.executeAsync(storeDocument, bytes);
      if (typeof stored !== 'number') throw new Error(`could not store the document: ${String(stored)}`);
      const measured = (await session.executeAsync(measureInPage, runs)) as Measured;
      if (measured.error !== undefined) throw new Error(measured.error);
      const delay = measured.snapshot - measured.plain;
      rows.push(`${label.padEnd(6)} ${measured.plain.toFixed(2).padStart(9)} ms ${measured.snapshot.toFixed(2).padStart(10)} ms ` +
        `${delay.toFixed(2).padStart(7)} ms ${measured.kept.toFixed(1).padStart(10)} ms`);
    }
    rows.push(`(medians of ${String(runs)}, interleaved; step applied = the keeper holds the new document and has told the page; delay = with snapshot minus without, ` +
      'goal <= 16 ms; snapshot answered = when the step\'s save may go)');
  } finally {
    await session.close();
  }
  console.log(rows.join('\n'));
});
