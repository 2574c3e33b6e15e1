import { defineConfig } from 'vitest/config';

// End-to-end tests drive real browsers (Chromium, and the desktop window
// through WebKitWebDriver); they run one file at a time.
export default defineConfig({
  test: {
    include: ['e2e/**/*.e2e.test.ts'],
    environment: 'node',
    fileParallelism: false,
    testTimeout: 60_000,
    hookTimeout: 120_000,
    // A condition polled for is awaited generously: the windows and
    // browsers share a loaded machine, and a poll returns as soon as it holds.
    expect: { poll: { timeout: 15_000 } },
  },
});
