// The JSON schema sent with every part of a dialog analysis. Member order is
// part of the request body, so it is written out in the order the model reads.

import { NEED_CATEGORIES, WHOSE_VALUES } from '../../document/types';
import {
  confidenceSchema,
  evidenceSchema,
  listSchema,
  objectSchema,
  selfMapItemSchema,
  stringListSchema,
  stringSchema,
  type JsonSchema,
} from '../../model/schemas';

function momentSchema(): JsonSchema {
  return listSchema(objectSchema({ title: stringSchema(), description: stringSchema(), evidence: evidenceSchema() }), 3);
}

export const DIALOG_REPORT_SCHEMA: JsonSchema = objectSchema({
  summary: stringSchema(),
  patterns: listSchema(
    objectSchema({
      title: stringSchema(),
      hypothesis: stringSchema(),
      confidence: confidenceSchema(),
      evidence: evidenceSchema(),
    }),
    4,
  ),
  conflictCycles: listSchema(
    objectSchema(
      {
        title: stringSchema(),
        steps: stringListSchema(6),
        possibleTrigger: stringSchema(),
        protectiveStrategies: stringListSchema(4),
        evidence: evidenceSchema(),
      },
      ['title', 'steps', 'evidence'],
    ),
    2,
  ),
  needsAndBoundaries: listSchema(
    objectSchema({
      category: { type: 'string', enum: [...NEED_CATEGORIES] },
      text: stringSchema(),
      whose: { type: 'string', enum: [...WHOSE_VALUES] },
      confidence: confidenceSchema(),
      evidence: evidenceSchema(),
    }),
    5,
  ),
  repairMoments: momentSchema(),
  closenessMoments: momentSchema(),
  ruptureMoments: momentSchema(),
  communicationNotes: stringListSchema(4),
  openQuestions: stringListSchema(5),
  selfMapItems: listSchema(selfMapItemSchema(), 4),
});
