import { defineConfig } from 'vite';

// One classic script holding the benchmark and what it imports, for Node and
// for a bare JavaScriptCore context alike.
export default defineConfig({
  build: {
    lib: {
      entry: new URL('./entry.ts', import.meta.url).pathname,
      formats: ['iife'],
      name: 'nivraAnalysisBench',
      fileName: () => 'analysis-bench.js',
    },
    target: 'es2022',
    minify: false,
    emptyOutDir: true,
  },
});
