import { MockProvider } from './mockProvider';
import { OllamaProvider } from './ollamaProvider';
import type { Settings } from '../document/types';
import type { ModelProvider } from './provider';
import type { ModelTransport } from './transport';

export type ProviderSettings = Pick<Settings, 'provider' | 'ollamaEndpoint' | 'ollamaModel' | 'language'>;

/** A fresh provider for one request: the local model when chosen, else the placeholder. */
export function selectProvider(settings: ProviderSettings, transport: ModelTransport): ModelProvider {
  return settings.provider === 'ollama'
    ? new OllamaProvider(transport, settings.ollamaEndpoint, settings.ollamaModel)
    : new MockProvider(settings.language);
}
