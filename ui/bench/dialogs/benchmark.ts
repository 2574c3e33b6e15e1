// Import speed of a synthetic WhatsApp export against the whatsapp-chat-parser
// package reading the same text in the same engine. Runs in Node and in a bare
// JavaScriptCore context, so it needs only `print` and a monotonic `now`.

import { parseString } from 'whatsapp-chat-parser';
import { importDialog } from '../../dialogs/importDialog';
import { rhythmFigures } from '../../dialogs/insights/rhythm';
import { syntheticWhatsAppExport } from './syntheticExport';

export interface BenchHost {
  print(line: string): void;
  /** Milliseconds from a monotonic clock. */
  now(): number;
  /** CPU time of the process in milliseconds. */
  cpuNow(): number;
}

/**
 * "all" times every contender; the others run one contender once (or, for
 * "text", only make the export), for peak-memory figures.
 */
export type BenchMode = 'all' | 'text' | 'parse' | 'import' | 'peer' | 'rhythm';

const PARSE_ONLY = { deleteRawAfterAnalysis: true, redact: false };
const WITH_REDACTION = { deleteRawAfterAnalysis: true, redact: true };

type Contender = 'peer' | 'parse' | 'import';

const CONTENDERS: Record<Contender, (text: string) => number> = {
  peer: (text) => parseString(text).length,
  parse: (text) => importDialog(text, '', PARSE_ONLY).parsedMessages.length,
  import: (text) => importDialog(text, '', WITH_REDACTION).parsedMessages.length,
};

const LABELS: Record<Contender, string> = {
  peer: 'whatsapp-chat-parser parseString',
  parse: 'detect + parse (goal >= 1.5x)',
  import: 'detect + parse + redact (goal >= 1.0x)',
};

interface Best {
  cpu: number;
  wall: number;
  count: number;
}

/**
 * The contenders take turns round after round, and each keeps its best
 * round: on a shared machine the best round is the one least disturbed.
 */
function race(host: BenchHost, text: string, rounds: number): Record<Contender, Best> {
  const best = {} as Record<Contender, Best>;
  for (let round = 0; round < rounds; round++) {
    for (const contender of Object.keys(CONTENDERS) as Contender[]) {
      const wallStart = host.now();
      const cpuStart = host.cpuNow();
      const count = CONTENDERS[contender](text);
      const cpu = host.cpuNow() - cpuStart;
      const wall = host.now() - wallStart;
      const previous = best[contender] as Best | undefined;
      best[contender] = {
        cpu: Math.min(previous?.cpu ?? Infinity, cpu),
        wall: Math.min(previous?.wall ?? Infinity, wall),
        count,
      };
    }
  }
  return best;
}

export function runDialogBenchmark(host: BenchHost, engine: string, messageCount: number, mode: BenchMode): void {
  const text = syntheticWhatsAppExport(messageCount);
  if (mode === 'text') {
    host.print(`${engine} export of ${messageCount} messages: ${text.length} chars`);
    return;
  }
  if (mode === 'rhythm') {
    const figures = rhythmFigures(importDialog(text, '', WITH_REDACTION));
    host.print(`${engine} rhythm ${messageCount} messages: ${figures.weeks.length} weeks`);
    return;
  }
  if (mode !== 'all') {
    const count = CONTENDERS[mode](text);
    host.print(`${engine} ${mode} ${messageCount} messages: read ${count}`);
    return;
  }
  const rounds = messageCount > 200_000 ? 4 : 8;
  const best = race(host, text, rounds);
  host.print(`${engine}, ${messageCount} messages (${(text.length / 1e6).toFixed(1)} M chars), best of ${rounds} rounds:`);
  for (const contender of Object.keys(CONTENDERS) as Contender[]) {
    const { cpu, wall, count } = best[contender];
    host.print(
      `  ${LABELS[contender].padEnd(40)} cpu ${cpu.toFixed(0).padStart(5)} ms (${(best.peer.cpu / cpu).toFixed(2)}x peer)` +
        `  wall ${wall.toFixed(0).padStart(5)} ms (${(best.peer.wall / wall).toFixed(2)}x)  ${count} messages`,
    );
  }
  printRhythm(host, text, rounds, best.import);
}

/**
 * The rhythm figures of the imported dialog against its import in the same
 * run: the figures are counted whenever a preview or a stored dialog is
 * drawn, so they must stay a fraction of the import.
 */
function printRhythm(host: BenchHost, text: string, rounds: number, imported: Best): void {
  const dialog = importDialog(text, '', WITH_REDACTION);
  let cpu = Infinity;
  let wall = Infinity;
  let weeks = 0;
  for (let round = 0; round < rounds; round++) {
    const wallStart = host.now();
    const cpuStart = host.cpuNow();
    weeks = rhythmFigures(dialog).weeks.length;
    cpu = Math.min(cpu, host.cpuNow() - cpuStart);
    wall = Math.min(wall, host.now() - wallStart);
  }
  host.print(
    `  ${'rhythm figures (goal <= 0.30x import)'.padEnd(40)} cpu ${cpu.toFixed(0).padStart(5)} ms (${(cpu / imported.cpu).toFixed(2)}x import)` +
      `  wall ${wall.toFixed(0).padStart(5)} ms (${(wall / imported.wall).toFixed(2)}x)  ${weeks} weeks`,
  );
}
