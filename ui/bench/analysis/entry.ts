// Script entry of the analysis benchmark bundle. The host program (Node or the
// JavaScriptCore runner) defines `print`, `now`, `cpuNow`, `threadCpuNow` and
// `scriptArgs`: engine name, then the message counts.

import { runAnalysisBenchmark } from './benchmark';

interface ScriptGlobals {
  print: (line: string) => void;
  now: () => number;
  cpuNow: () => number;
  threadCpuNow: () => number;
  scriptArgs: string[];
}

const { print, now, cpuNow, threadCpuNow, scriptArgs } = globalThis as unknown as ScriptGlobals;
const [engine = 'engine', ...counts] = scriptArgs;
runAnalysisBenchmark({ print, now, cpuNow, threadCpuNow }, engine, counts.length > 0 ? counts.map(Number) : [100_000, 500_000]).catch(
  (error: unknown) => {
    print(`benchmark failed: ${String(error)}`);
  },
);
