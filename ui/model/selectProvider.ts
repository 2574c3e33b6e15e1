import { MockProvider } from './mockProvider';
import { OllamaProvider } from './ollamaProvider';
import type { AnswerLanguage } from './prompts';
import type { ModelProvider } from './provider';

export interface ProviderSettings {
  readonly provider: string;
  readonly ollamaEndpoint: string;
  readonly ollamaModel: string;
  readonly language: AnswerLanguage;
}

/** A fresh provider for one request: the local model when chosen, else the placeholder. */
export function selectProvider(settings: ProviderSettings): ModelProvider {
  return settings.provider === 'ollama'
    ? new OllamaProvider(settings.ollamaEndpoint, settings.ollamaModel)
    : new MockProvider(settings.language);
}
