import { defineConfig } from 'vite';

// Bundles the start-up benchmark's document writer into one module that Node runs.
export default defineConfig({
  logLevel: 'warn',
  build: {
    lib: { entry: 'bench/startup/document.ts', formats: ['es'], fileName: 'startup-document' },
    rolldownOptions: { external: [/^node:/] },
    target: 'node20',
    minify: false,
    emptyOutDir: true,
  },
});
