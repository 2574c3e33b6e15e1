// Import speed of a synthetic WhatsApp export against the whatsapp-chat-parser
// package reading the same text in the same engine. Runs in Node and in a bare
// JavaScriptCore context, so it needs only `print` and a monotonic `now`.

import { parseString } from 'whatsapp-chat-parser';
import { importDialog } from '../../dialogs/importDialog';
import { syntheticWhatsAppExport } from './syntheticExport';

export interface BenchHost {
  print(line: string): void;
  /** Milliseconds from a monotonic clock. */
  now(): number;
}

/**
 * "all" times every contender; the others run one contender once (or, for
 * "text", only make the export), for peak-memory figures.
 */
export type BenchMode = 'all' | 'text' | 'parse' | 'import' | 'peer';

const PARSE_ONLY = { deleteRawAfterAnalysis: true, redact: false };
const WITH_REDACTION = { deleteRawAfterAnalysis: true, redact: true };

const CONTENDERS = {
  parse: (text: string) => importDialog(text, '', PARSE_ONLY).parsedMessages.length,
  import: (text: string) => importDialog(text, '', WITH_REDACTION).parsedMessages.length,
  peer: (text: string) => parseString(text).length,
};

function bestOf(host: BenchHost, rounds: number, run: () => number): { ms: number; count: number } {
  let best = Infinity;
  let count = 0;
  for (let round = 0; round < rounds; round++) {
    const start = host.now();
    count = run();
    best = Math.min(best, host.now() - start);
  }
  return { ms: best, count };
}

export function runDialogBenchmark(host: BenchHost, engine: string, messageCount: number, mode: BenchMode): void {
  const text = syntheticWhatsAppExport(messageCount);
  if (mode === 'text') {
    host.print(`${engine} export of ${messageCount} messages: ${text.length} chars`);
    return;
  }
  if (mode !== 'all') {
    const count = CONTENDERS[mode](text);
    host.print(`${engine} ${mode} ${messageCount} messages: read ${count} (${(text.length / 1e6).toFixed(1)} M chars)`);
    return;
  }
  const rounds = messageCount > 200_000 ? 3 : 5;
  const peer = bestOf(host, rounds, () => CONTENDERS.peer(text));
  const parse = bestOf(host, rounds, () => CONTENDERS.parse(text));
  const full = bestOf(host, rounds, () => CONTENDERS.import(text));
  const line = (label: string, result: { ms: number; count: number }) =>
    `  ${label.padEnd(34)} ${result.ms.toFixed(0).padStart(6)} ms  ${result.count} messages  ${(peer.ms / result.ms).toFixed(2)}x peer`;
  host.print(`${engine}, ${messageCount} messages (${(text.length / 1e6).toFixed(1)} M chars), best of ${rounds}:`);
  host.print(line('whatsapp-chat-parser parseString', peer));
  host.print(line('detect + parse (goal >= 1.5x)', parse));
  host.print(line('detect + parse + redact (goal >= 1.0x)', full));
}
