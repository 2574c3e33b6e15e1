// Runs the benchmark bundle in Node with the globals the bundle expects.
import { readFileSync } from 'node:fs';
import { runInThisContext } from 'node:vm';

const [bundle, ...args] = process.argv.slice(2);
globalThis.print = (line) => console.log(line);
globalThis.now = () => performance.now();
globalThis.cpuNow = () => {
  const { user, system } = process.cpuUsage();
  return (user + system) / 1000;
};
// Node 20 has no clock of one thread's time; the process's stands in for it there.
globalThis.threadCpuNow =
  typeof process.threadCpuUsage === 'function'
    ? () => {
        const { user, system } = process.threadCpuUsage();
        return (user + system) / 1000;
      }
    : globalThis.cpuNow;
globalThis.scriptArgs = args;
runInThisContext(readFileSync(bundle, 'utf8'), { filename: bundle });
