// The page's index builder away from the page: texts come in batches, the
// frozen postings go back once the page says the last batch was sent. The
// worker holds nothing else and is ended after its one build.

import { PostingsBuilder } from './postings';
import type { BuildRequest } from './postingsBuild';

const builder = new PostingsBuilder();

self.onmessage = (event: MessageEvent<BuildRequest>) => {
  const request = event.data;
  if (request.kind === 'texts') {
    builder.add(request.docs, request.texts);
    return;
  }
  const frozen = builder.finish();
  self.postMessage(frozen, { transfer: [frozen.starts.buffer, frozen.docs.buffer] });
};
