import { defineConfig } from 'vite';

// Bundles the document benchmark into one module that Node runs directly.
export default defineConfig({
  logLevel: 'warn',
  build: {
    lib: { entry: 'bench/document.bench.ts', formats: ['es'], fileName: 'document-bench' },
    target: 'node20',
    minify: false,
    emptyOutDir: true,
  },
});
