// Loaded into a plain page in Chromium: the model access as browser mode uses
// it, reachable from the test through `window`.
import { OllamaProvider } from '../../../model/ollamaProvider';
import { REFLECTION_SCHEMA } from '../../../model/schemas';
import { httpTransport } from '../../../platform/httpTransport';

const probe = { OllamaProvider, REFLECTION_SCHEMA, httpTransport };
export type ModelProbe = typeof probe;

declare global {
  interface Window {
    modelProbe?: ModelProbe;
  }
}

window.modelProbe = probe;
