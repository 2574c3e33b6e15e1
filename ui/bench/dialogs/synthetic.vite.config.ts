import { defineConfig } from 'vite';

// The synthetic export as one classic script, evaluated in a page by the
// drawing benchmark.
export default defineConfig({
  build: {
    lib: {
      entry: new URL('./syntheticEntry.ts', import.meta.url).pathname,
      formats: ['iife'],
      name: 'nivraSynthetic',
      fileName: () => 'synthetic-export.js',
    },
    target: 'es2022',
    minify: false,
    emptyOutDir: true,
  },
});
