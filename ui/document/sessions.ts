// The seven built-in sessions of the route, in route order. The document
// stores their English texts, taken from the English table; each language's
// table overrides them on screen and in prompts.

import { en } from '../i18n/en';
import type { SessionDefinition } from './types';

const BUILT_IN_AT = '2026-01-01T00:00:00.000Z';

export const builtInSessions: readonly SessionDefinition[] = Object.freeze(
  Object.entries(en.sessions.definitions).map(([id, { title, subtitle, description, ritual, prompts }]) => ({
    id,
    title,
    subtitle,
    description,
    ritual,
    prompts,
    createdAt: BUILT_IN_AT,
    updatedAt: BUILT_IN_AT,
  })),
);
