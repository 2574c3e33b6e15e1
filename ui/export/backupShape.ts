// A backup is a file from anywhere: before normalisation reads it (and repairs
// records of the wrong shape, as at every load), its tree must be one that a
// document could be, so that neither reading nor saving it back can be turned
// against the page.

/** Far deeper than any document record; a deeper tree is not one of ours. */
export const MAX_BACKUP_DEPTH = 64;

/**
 * Keys no record has and that would reach an object's prototype if some
 * code copied them by assignment.
 */
const PROTOTYPE_KEYS: ReadonlySet<string> = new Set(['__proto__', 'constructor', 'prototype']);

/**
 * False when the tree nests deeper than `MAX_BACKUP_DEPTH` or holds a
 * prototype key anywhere. Walks without recursion, so a hostile depth cannot
 * exhaust the stack.
 */
export function checkBackupTree(root: unknown): boolean {
  // Two parallel stacks of objects still to visit and their depths; only
  // objects and lists are pushed, as nothing else can nest.
  const values: object[] = [];
  const depths: number[] = [];
  const visit = (value: unknown, depth: number) => {
    if (typeof value === 'object' && value !== null) {
      values.push(value);
      depths.push(depth);
    }
  };
  visit(root, 1);
  while (values.length > 0) {
    const value = values.pop() as object;
    const depth = depths.pop() as number;
    if (depth > MAX_BACKUP_DEPTH) return false;
    if (Array.isArray(value)) {
      for (const element of value as unknown[]) visit(element, depth + 1);
      continue;
    }
    for (const key in value) {
      if (PROTOTYPE_KEYS.has(key)) return false;
      visit((value as Record<string, unknown>)[key], depth + 1);
    }
  }
  return true;
}
