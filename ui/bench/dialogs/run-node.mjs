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
globalThis.scriptArgs = args;
runInThisContext(readFileSync(bundle, 'utf8'), { filename: bundle });
