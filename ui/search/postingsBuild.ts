// Where a large set of texts is folded into postings: in a Web Worker, so
// that the page's thread only hands texts over and takes the result back.

import { PostingsBuilder, type FrozenPostings } from './postings';

export type BuildRequest =
  | { readonly kind: 'texts'; readonly docs: Int32Array; readonly texts: readonly string[] }
  | { readonly kind: 'finish' };

/** One build: texts go in batches, then `finish` answers their postings. */
export interface PostingsBuild {
  add(docs: Int32Array, texts: readonly string[]): void;
  /** Rejects when the builder failed; the texts must then be read another way. */
  finish(): Promise<FrozenPostings>;
  /** The build is no longer wanted: its result, if any, is dropped. */
  cancel(): void;
}

/** Starts a build; undefined where none can run away from the page. */
export type StartBuild = () => PostingsBuild | undefined;

/** A build in a Web Worker, where the page can start one. */
export const startWorkerBuild: StartBuild = () => {
  if (typeof Worker === 'undefined') return undefined;
  let worker: Worker;
  try {
    worker = new Worker(new URL('./indexWorker.ts', import.meta.url), { type: 'module', name: 'search index' });
  } catch {
    return undefined;
  }
  const result = new Promise<FrozenPostings>((resolve, reject) => {
    worker.onmessage = (event: MessageEvent<FrozenPostings>) => {
      worker.terminate();
      resolve(event.data);
    };
    worker.onerror = (event) => {
      event.preventDefault();
      worker.terminate();
      reject(new Error('the search index worker failed'));
    };
    worker.onmessageerror = () => {
      worker.terminate();
      reject(new Error('the search index worker answered what cannot be read'));
    };
  });
  // Failure is acted on through `finish`; until then it must not count as unhandled.
  result.catch(() => undefined);
  const send = (request: BuildRequest) => {
    worker.postMessage(request);
  };
  return {
    add: (docs, texts) => {
      send({ kind: 'texts', docs, texts });
    },
    finish: () => {
      send({ kind: 'finish' });
      return result;
    },
    cancel: () => {
      worker.terminate();
    },
  };
};

/** The same build on the page's own thread, batch by batch: for tests and measurements. */
export const startBuildInPlace: StartBuild = () => {
  const builder = new PostingsBuilder();
  return {
    add: (docs, texts) => {
      builder.add(docs, texts);
    },
    finish: () => Promise.resolve(builder.finish()),
    cancel: () => undefined,
  };
};
