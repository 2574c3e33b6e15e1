import { defineConfig } from 'vitest/config';

// Benchmarks that drive the real window: run by bench/*.sh, never by the tests.
export default defineConfig({
  test: {
    include: ['bench/**/*.run.ts'],
    environment: 'node',
    fileParallelism: false,
    testTimeout: 300_000,
    hookTimeout: 120_000,
  },
});
