// Parts of a dialog that fit the model's context. The parts are cut by a
// cost in characters; in a script that takes more tokens per character (or
// with a model of a short context) a part's prompt may still not fit, and the
// server would silently drop its beginning. Such a part is split in two, and
// again, until each fits.

import type { DialogPart } from './parts';

/**
 * The most recent parts, at most `limit` of them, each small enough that
 * `fits` holds for it (or down to a single message, which then goes as it is).
 */
export async function recentPartsThatFit(
  parts: readonly DialogPart[],
  limit: number,
  fits: (part: DialogPart) => Promise<boolean>,
): Promise<DialogPart[]> {
  const waiting = [...parts];
  const kept: DialogPart[] = [];
  while (kept.length < limit) {
    const part = waiting.pop();
    if (part === undefined) break;
    if (part.end - part.start > 1 && !(await fits(part))) {
      const middle = part.start + Math.floor((part.end - part.start) / 2);
      waiting.push({ start: part.start, end: middle }, { start: middle, end: part.end });
      continue;
    }
    kept.push(part);
  }
  return kept.reverse();
}
