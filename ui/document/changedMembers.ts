// What a save must carry when the store already holds an earlier version of
// the document. Documents are never changed in place, so a top-level member
// that is the very same value as in the saved version is unchanged, and only
// the others need serialising.

import { joinedByCommas, jsonText } from './jsonText';

/** The new document's member names in order, and the text of each changed member. */
export interface MemberChanges {
  readonly order: readonly string[];
  readonly members: readonly (readonly [name: string, text: string])[];
}

/**
 * Compares `next` with the saved `base` member by member, by reference. The
 * order and texts are exactly what `JSON.stringify(next)` writes: members
 * whose value has no JSON form (undefined, a function) are left out.
 */
export function changedMembers(base: object, next: object): MemberChanges {
  const before = base as Readonly<Record<string, unknown>>;
  const order: string[] = [];
  const members: [string, string][] = [];
  for (const [name, value] of Object.entries(next)) {
    const unchanged = Object.hasOwn(before, name) && before[name] === value;
    if (unchanged && value !== undefined && typeof value !== 'function') {
      order.push(name);
      continue;
    }
    const text = jsonText(value);
    if (text === undefined) continue;
    order.push(name);
    members.push([name, text]);
  }
  return { order, members };
}

/**
 * The body of a save of changed members: the member texts go in as they are
 * rather than as quoted strings, so a large member is not escaped twice.
 */
export function changesBody(generation: number, changes: MemberChanges): string {
  const members = joinedByCommas(changes.members.map(([name, text]) => `${JSON.stringify(name)}:${text}`));
  return `{"generation":${String(generation)},"order":${JSON.stringify(changes.order)},"members":{${members}}}`;
}
