import { MockProvider } from './mockProvider';
import { OllamaProvider } from './ollamaProvider';
import type { Settings } from '../document/types';
import type { ModelProvider } from './provider';

export type ProviderSettings = Pick<Settings, 'provider' | 'ollamaEndpoint' | 'ollamaModel' | 'language'>;

/** A fresh provider for one request: the local model when chosen, else the placeholder. */
export function selectProvider(settings: ProviderSettings): ModelProvider {
  return settings.provider === 'ollama'
    ? new OllamaProvider(settings.ollamaEndpoint, settings.ollamaModel)
    : new MockProvider(settings.language);
}
