// Builders of the JSON schemas handed to the model server as `format`. Only
// the subset the server accepts is used, and keys are written in a fixed order
// so the request body is stable.

import { CONFIDENCE_LEVELS, SELF_MAP_CATEGORIES } from '../document/types';

export interface JsonSchema {
  readonly type: 'string' | 'integer' | 'array' | 'object';
  readonly enum?: readonly string[];
  readonly items?: JsonSchema;
  readonly maxItems?: number;
  readonly properties?: Readonly<Record<string, JsonSchema>>;
  readonly required?: readonly string[];
}

export function stringSchema(): JsonSchema {
  return { type: 'string' };
}

export function stringListSchema(maxItems: number): JsonSchema {
  return listSchema(stringSchema(), maxItems);
}

export function confidenceSchema(): JsonSchema {
  return { type: 'string', enum: [...CONFIDENCE_LEVELS] };
}

/** Message numbers cited as evidence for one finding. */
export function evidenceSchema(): JsonSchema {
  return listSchema({ type: 'integer' }, 6);
}

/** Every property is required unless the caller names a smaller set. */
export function objectSchema(
  properties: Readonly<Record<string, JsonSchema>>,
  required: readonly string[] = Object.keys(properties),
): JsonSchema {
  return { type: 'object', properties, required: [...required] };
}

export function listSchema(items: JsonSchema, maxItems: number): JsonSchema {
  return { type: 'array', items, maxItems };
}

export function selfMapItemSchema(): JsonSchema {
  return objectSchema({
    category: { type: 'string', enum: [...SELF_MAP_CATEGORIES] },
    text: stringSchema(),
    confidence: confidenceSchema(),
  });
}

export const REFLECTION_SCHEMA: JsonSchema = objectSchema({
  reflection: stringSchema(),
  selfMapItems: listSchema(selfMapItemSchema(), 4),
});
