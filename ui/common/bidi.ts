// Keeping a text's own direction marks inside that text, for places that
// hold text only (a choice list's options, a status line), where no element
// can isolate it.

/** Left-to-right, right-to-left and first-strong isolates. */
const ISOLATE_INITIATOR = /[\u2066-\u2068]/;
const FIRST_STRONG_ISOLATE = '\u2068';
const POP_DIRECTIONAL_ISOLATE = '\u2069';

/**
 * The text in an isolate of its own, closed as often as the text leaves
 * isolates open: a closing mark ends the nearest open isolate and every
 * embedding or override begun inside it, so nothing the text starts reaches
 * the words after it.
 */
export function isolateDirection(text: string): string {
  let open = 0;
  for (const character of text) {
    if (ISOLATE_INITIATOR.test(character)) open += 1;
    else if (character === POP_DIRECTIONAL_ISOLATE && open > 0) open -= 1;
  }
  return `${FIRST_STRONG_ISOLATE}${text}${POP_DIRECTIONAL_ISOLATE.repeat(open + 1)}`;
}

/** Printable ASCII: no character in it carries or changes a direction. */
const PLAIN_ASCII = /^[\x20-\x7E]*$/;

/**
 * The text as it is when it cannot reorder its neighbours (printable ASCII,
 * as model tags are), otherwise isolated as `isolateDirection` does.
 */
export function isolateUnlessAscii(text: string): string {
  return PLAIN_ASCII.test(text) ? text : isolateDirection(text);
}
