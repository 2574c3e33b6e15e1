import { defineConfig } from 'vite';

// Bundles the search index benchmark into one module that Node runs directly.
export default defineConfig({
  logLevel: 'warn',
  build: {
    lib: { entry: 'bench/search/index.bench.ts', formats: ['es'], fileName: 'search-index-bench' },
    target: 'node20',
    minify: false,
    emptyOutDir: true,
  },
});
