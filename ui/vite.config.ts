/// <reference types="vitest/config" />
import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import { developmentPolicy } from './page/csp';

// The page lives in page/; its build output in dist/ is embedded into the
// native host at build time.
export default defineConfig({
  root: 'page',
  // Absolute asset paths, so the entry document works on any route.
  base: '/',
  plugins: [react()],
  build: {
    outDir: '../dist',
    emptyOutDir: true,
    target: 'es2022',
  },
  server: {
    host: '127.0.0.1',
    port: 5173,
    strictPort: true,
    headers: { 'Content-Security-Policy': developmentPolicy },
  },
  // The search index is built in a module worker, its own file in dist/assets.
  worker: { format: 'es' },
  preview: { host: '127.0.0.1', port: 4173, strictPort: true },
  test: {
    dir: '.',
    include: ['**/*.test.ts', '**/*.test.tsx'],
    exclude: ['node_modules/**', 'dist/**', 'e2e/**'],
    environment: 'node',
    setupFiles: ['../vitest.setup.ts'],
  },
});
