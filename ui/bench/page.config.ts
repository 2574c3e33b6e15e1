import { defineConfig } from 'vitest/config';

// Benchmarks through the real desktop window (bench/store.sh runs them on a
// virtual display with a throwaway keyring). They print figures; they never
// pass or fail on speed.
export default defineConfig({
  root: `${import.meta.dirname}/..`,
  test: {
    // Only the window benchmarks: the other *.bench.ts files are Vitest benches.
    include: ['bench/store-save.bench.ts', 'bench/autosave.bench.ts', 'bench/snapshot-step.bench.ts'],
    environment: 'node',
    fileParallelism: false,
    testTimeout: 600_000,
    hookTimeout: 120_000,
  },
});
