import { defineConfig } from 'vitest/config';

// The in-page search benchmark; bench/search.sh runs it.
export default defineConfig({
  root: `${import.meta.dirname}/../..`,
  test: {
    include: ['bench/search/*.measure.ts'],
    environment: 'node',
    fileParallelism: false,
    testTimeout: 3_600_000,
    hookTimeout: 120_000,
  },
});
