// English model status texts for tests of the status logic and block.

import type { ModelStatusTexts } from './modelStatusView';

export const ENGLISH_STATUS_TEXTS: ModelStatusTexts = {
  check: 'Check model',
  checking: 'Checking…',
  download: ({ model }) => `Download ${model}`,
  installed: ({ model }) => `✓ Ollama is running and ${model} is installed.`,
  missing: ({ model }) => `Ollama is running, but ${model} is not installed yet.`,
  missingBrowser: ({ model }) => `Run “ollama pull ${model}” in a terminal.`,
  downloading: ({ model }) => `Downloading ${model}`,
  starting: 'Starting download…',
};
