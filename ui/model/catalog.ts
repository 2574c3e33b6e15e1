// Model tags the document relies on. The settings merge replaces a retired
// tag by the default one.

export const DEFAULT_MODEL_TAG = 'ministral-3:8b';

export const RETIRED_MODEL_TAGS: readonly string[] = ['llama3.1:8b'];
