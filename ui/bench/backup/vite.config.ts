import { defineConfig } from 'vite';

// Bundles the backup benchmark into one module that Node runs directly.
export default defineConfig({
  logLevel: 'warn',
  build: {
    lib: { entry: 'bench/backup/backup.bench.ts', formats: ['es'], fileName: 'backup-bench' },
    rolldownOptions: { external: [/^node:/] },
    target: 'node20',
    minify: false,
    emptyOutDir: true,
  },
});
