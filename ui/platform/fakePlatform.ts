// A platform for tests: memory storage, a model server that is not there,
// OK to every question; any part can be replaced.

import { MemoryBackend } from '../document/testBackends';
import type { ModelTransport } from '../model/transport';
import type { Platform } from './platform';

const absent = () => Promise.reject(new Error('No model server in this test.'));

const absentModels: ModelTransport = {
  kind: 'http',
  listModels: absent,
  pull: absent,
  chat: absent,
  version: absent,
  show: absent,
  running: absent,
};

export interface OfferedDownload {
  readonly fileName: string;
  readonly text: string;
  readonly mimeType: string;
}

export type FakePlatform = Platform & { readonly offered: OfferedDownload[] };

export function fakePlatform(parts: Partial<Platform> = {}): FakePlatform {
  const offered: OfferedDownload[] = [];
  return {
    mode: 'browser',
    storage: { backend: new MemoryBackend('browser') },
    models: absentModels,
    lifecycle: { onHide: () => () => undefined },
    confirm: () => true,
    offerDownload: (fileName, text, mimeType) => {
      offered.push({ fileName, text, mimeType });
    },
    readFileAsText: (file) => file.text(),
    print: () => undefined,
    ...parts,
    offered,
  };
}
