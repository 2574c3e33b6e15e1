import { defineConfig } from 'vitest/config';

// End-to-end tests drive real browsers: headless Chromium, and the desktop
// window through WebKitWebDriver. Files run side by side: each window file in
// a private session of its own (display, bus, keyring, home), the Chromium
// files in browsers that need none. NIVRA_E2E_WORKERS sets how many at once.
const workers = Number(process.env.NIVRA_E2E_WORKERS ?? 3);

export default defineConfig({
  test: {
    environment: 'node',
    maxWorkers: workers,
    fileParallelism: workers > 1,
    testTimeout: 60_000,
    hookTimeout: 120_000,
    // A condition polled for is awaited generously: the windows and
    // browsers share a loaded machine, and a poll returns as soon as it holds.
    expect: { poll: { timeout: 15_000 } },
    projects: [
      {
        extends: true,
        test: { name: 'window', include: ['e2e/webkit/**/*.e2e.test.ts'], setupFiles: ['e2e/webkit/privateSession.ts'] },
      },
      {
        extends: true,
        test: { name: 'chromium', include: ['e2e/chromium/**/*.e2e.test.ts', 'e2e/*.e2e.test.ts'] },
      },
    ],
  },
});
