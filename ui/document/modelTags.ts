// The model tags that the document's settings start with or replace. The
// model catalogue lists the same default among its recommendations.

export const DEFAULT_MODEL_TAG = 'ministral-3:8b';

/** Tags that older documents may still name; settings replace them by the default. */
export const RETIRED_MODEL_TAGS: readonly string[] = ['llama3.1:8b'];
