import { defineConfig } from 'vitest/config';

// The typing benchmarks; bench/selfmap-typing.sh picks the file per mode.
export default defineConfig({
  root: `${import.meta.dirname}/../..`,
  test: {
    include: ['bench/typing/*.measure.ts'],
    environment: 'node',
    fileParallelism: false,
    testTimeout: 3_600_000,
    hookTimeout: 120_000,
  },
});
