// Loaded into a plain page (Chromium) or into the desktop window: the model
// access and the dialog analysis as the page uses them, reachable through
// `window`.
import { analyzeDialog } from '../../../dialogs/analysis/analyzeDialog';
import { OllamaProvider } from '../../../model/ollamaProvider';
import { REFLECTION_SCHEMA } from '../../../model/schemas';
import { selectProvider } from '../../../model/selectProvider';
import type { ModelTransport } from '../../../model/transport';
import { bridgeTo, injectedDesktopHost } from '../../../platform/host';
import { hostTransport } from '../../../platform/hostTransport';
import { httpTransport } from '../../../platform/httpTransport';

/** The host's commands in the window, plain HTTP in a browser page. */
function pageTransport(): ModelTransport {
  const host = injectedDesktopHost();
  return host ? hostTransport(bridgeTo(host)) : httpTransport;
}

type AnalysisArguments = Parameters<typeof analyzeDialog> extends [...infer Head, unknown] ? Head : never;

/** The analysis with the provider the page would pick for these settings. */
function analyse(...[dialog, focus, settings, options]: AnalysisArguments) {
  return analyzeDialog(dialog, focus, settings, options, selectProvider(settings, pageTransport()));
}

const probe = { OllamaProvider, REFLECTION_SCHEMA, httpTransport, analyzeDialog: analyse };
export type ModelProbe = typeof probe;

declare global {
  interface Window {
    modelProbe?: ModelProbe;
  }
}

window.modelProbe = probe;
