// Loaded into a plain page (Chromium) or into the desktop window: the model
// access and the dialog analysis as the page uses them, with both transports,
// reachable through `window`.
import { analyzeDialog } from '../../../dialogs/analysis/analyzeDialog';
import { OllamaProvider } from '../../../model/ollamaProvider';
import { REFLECTION_SCHEMA } from '../../../model/schemas';
import { bridgeTo, injectedDesktopHost } from '../../../platform/host';
import { hostTransport } from '../../../platform/hostTransport';
import { httpTransport } from '../../../platform/httpTransport';

const probe = { OllamaProvider, REFLECTION_SCHEMA, httpTransport, hostTransport, bridgeTo, injectedDesktopHost, analyzeDialog };
export type ModelProbe = typeof probe;

declare global {
  interface Window {
    modelProbe?: ModelProbe;
  }
}

window.modelProbe = probe;
