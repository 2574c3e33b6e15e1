// Script entry of the benchmark bundle. The host program (Node or the
// JavaScriptCore runner) defines `print`, `now`, `cpuNow` and `scriptArgs`:
// engine name, message count, mode.

import { type BenchMode, runDialogBenchmark } from './benchmark';

interface ScriptGlobals {
  print: (line: string) => void;
  now: () => number;
  cpuNow: () => number;
  scriptArgs: string[];
}

const { print, now, cpuNow, scriptArgs } = globalThis as unknown as ScriptGlobals;
const [engine = 'engine', count = '100000', mode = 'all'] = scriptArgs;
runDialogBenchmark({ print, now, cpuNow }, engine, Number(count), mode as BenchMode);
