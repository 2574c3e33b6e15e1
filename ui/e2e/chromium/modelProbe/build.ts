import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'vite';
import { serveDirectory, type StaticServer } from '../staticServer';

// Bundles the probe into a throwaway folder with a bare entry document and
// serves it like browser mode (same content security policy), so the model
// code runs under the page's real rules for connecting to loopback servers.

const ENTRY = join(dirname(fileURLToPath(import.meta.url)), 'probe.ts');

/** Writes the probe as probe.js into the folder: a module, or one classic script. */
async function buildProbe(folder: string, format: 'es' | 'iife'): Promise<void> {
  await build({
    configFile: false,
    logLevel: 'silent',
    build: {
      outDir: folder,
      emptyOutDir: false,
      minify: false,
      lib: { entry: ENTRY, formats: [format], name: 'nivraModelProbe', fileName: () => 'probe.js' },
    },
  });
}

/** The probe as one classic script, for pages that cannot load it as a module. */
export async function modelProbeScript(): Promise<string> {
  const folder = await mkdtemp(join(tmpdir(), 'nivra-model-probe-'));
  try {
    await buildProbe(folder, 'iife');
    return await readFile(join(folder, 'probe.js'), 'utf8');
  } finally {
    await rm(folder, { recursive: true, force: true });
  }
}

/** The probe page on loopback; closing it also removes the bundle. */
export async function serveModelProbe(): Promise<StaticServer> {
  const folder = await mkdtemp(join(tmpdir(), 'nivra-model-probe-'));
  const removeFolder = () => rm(folder, { recursive: true, force: true });
  let server: StaticServer;
  try {
    await buildProbe(folder, 'es');
    await writeFile(
      join(folder, 'index.html'),
      '<!doctype html><meta charset="utf-8"><title>probe</title><script type="module" src="./probe.js"></script>',
    );
    server = await serveDirectory(folder);
  } catch (error) {
    await removeFolder();
    throw error;
  }
  return {
    url: server.url,
    close: async () => {
      await server.close();
      await removeFolder();
    },
  };
}
