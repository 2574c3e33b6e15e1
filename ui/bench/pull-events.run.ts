// Download progress through the real window: how fast events reach the page
// when the server streams as fast as it can, and how late they arrive at the
// pace of a real download. Run by bench/pull-events.sh; prints figures only.
import { appendFileSync } from 'node:fs';
import { afterAll, beforeAll, it } from 'vitest';
import { FakeOllama } from '../e2e/fake-ollama';
import { NivraSession } from '../e2e/webkit/webdriver';

const burstLines = Number(process.env.NIVRA_BENCH_BURST_LINES ?? '20000');
const pacedLines = Number(process.env.NIVRA_BENCH_PACED_LINES ?? '300');
const pacedIntervalMs = 20;

let session: NivraSession;
let ollama: FakeOllama;

beforeAll(async () => {
  ollama = await FakeOllama.start();
  session = await NivraSession.start();
  await session.waitFor('.app-shell');
});
afterAll(async () => {
  await session.close();
  await ollama.close();
});

interface Run { ms: number; events: number; delays: number[]; error?: string }

// Pulls once in the page, as the page does it: under a request id that every
// event carries; the events' delays are taken from "sent=MS" statuses.
function pullInPage(): Promise<Run> {
  return session.executeAsync(`
    const [endpoint, done] = arguments;
    const requestId = crypto.randomUUID();
    const delays = [];
    let events = 0;
    const stop = window.__nivraHost.listen('ollama-pull-progress', (event) => {
      if (event.payload.request_id !== requestId) return;
      events += 1;
      const sent = /sent=(\\d+)/.exec(event.payload.status);
      if (sent) delays.push(Date.now() - Number(sent[1]));
    });
    const start = performance.now();
    window.__nivraHost.invoke('ollama_pull', { endpoint, model: 'bench', request_id: requestId }).then(
      () => { stop(); done({ ms: performance.now() - start, events, delays }); },
      (error) => { stop(); done({ ms: 0, events, delays, error: error.message }); });
  `, ollama.endpoint) as Promise<Run>;
}

// The figures go to the file bench/pull-events.sh prints (the console is the runner's).
function report(line: string): void {
  const file = process.env.NIVRA_BENCH_OUT;
  if (file === undefined) console.log(line);
  else appendFileSync(file, `${line}\n`);
}

function percentile(values: number[], share: number): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(share * sorted.length))] ?? Number.NaN;
}

it('delivers download progress to the page', async () => {
  await ollama.use({ name: 'pull-lines', lines: burstLines, intervalMs: 0 });
  const burst = await pullInPage();
  await ollama.use({ name: 'pull-lines', lines: pacedLines, intervalMs: pacedIntervalMs });
  const paced = await pullInPage();
  for (const run of [burst, paced]) if (run.error !== undefined) throw new Error(run.error);

  const rate = (burst.events / burst.ms) * 1000;
  report(`window, as fast as the server streams: ${String(burst.events)} events in ${burst.ms.toFixed(0)} ms, ${rate.toFixed(0)} events/s`);
  report(`window, one line every ${String(pacedIntervalMs)} ms: ${String(paced.events)} events, ` +
    `delay from server to page median ${String(percentile(paced.delays, 0.5))} ms, 95th percentile ${String(percentile(paced.delays, 0.95))} ms, ` +
    `max ${String(Math.max(...paced.delays))} ms`);
});
