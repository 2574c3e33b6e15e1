import { defineConfig } from 'vitest/config';

// The metainfo's screenshots of the real window (scripts/screenshots.sh).
export default defineConfig({
  test: {
    include: ['e2e/screenshots/*.shoot.ts'],
    environment: 'node',
    fileParallelism: false,
    testTimeout: 120_000,
    hookTimeout: 120_000,
  },
});
