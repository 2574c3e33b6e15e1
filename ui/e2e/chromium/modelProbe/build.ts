import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'vite';
import { serveDirectory, type StaticServer } from '../staticServer';

// Bundles the probe into a throwaway folder with a bare entry document and
// serves it like browser mode (same content security policy), so the model
// code runs under the page's real rules for connecting to loopback servers.

const ENTRY = join(dirname(fileURLToPath(import.meta.url)), 'probe.ts');

export interface ProbeSite {
  readonly url: string;
  close(): Promise<void>;
}

export async function serveModelProbe(): Promise<ProbeSite> {
  const folder = await mkdtemp(join(tmpdir(), 'nivra-model-probe-'));
  let server: StaticServer | undefined;
  try {
    await build({
      configFile: false,
      logLevel: 'silent',
      build: {
        outDir: folder,
        emptyOutDir: false,
        minify: false,
        lib: { entry: ENTRY, formats: ['es'], fileName: () => 'probe.js' },
      },
    });
    await writeFile(
      join(folder, 'index.html'),
      '<!doctype html><meta charset="utf-8"><title>probe</title><script type="module" src="./probe.js"></script>',
    );
    server = await serveDirectory(folder);
  } catch (error) {
    await rm(folder, { recursive: true, force: true });
    throw error;
  }
  const started = server;
  return {
    url: started.url,
    close: async () => {
      await started.close();
      await rm(folder, { recursive: true, force: true });
    },
  };
}
