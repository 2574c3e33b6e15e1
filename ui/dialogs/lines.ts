// Line splitting for the text formats: a line ends at a line feed, together
// with a carriage return right before it. A lone carriage return stays part
// of its line.

const CARRIAGE_RETURN = 13;

/**
 * Calls `visit` with each line and its 1-based number, without holding all
 * lines at once: an export of half a million lines stays one string. Stops
 * at the first call that returns true, or after `limit` lines; returns
 * whether a call stopped it.
 */
function walkLines(text: string, visit: (line: string, lineNumber: number) => boolean, limit: number): boolean {
  let start = 0;
  for (let lineNumber = 1; lineNumber <= limit; lineNumber++) {
    const end = text.indexOf('\n', start);
    // No line feed follows, so a carriage return at the very end is a lone one.
    if (end === -1) return visit(text.slice(start), lineNumber);
    const line = text.slice(start, end > start && text.charCodeAt(end - 1) === CARRIAGE_RETURN ? end - 1 : end);
    if (visit(line, lineNumber)) return true;
    start = end + 1;
  }
  return false;
}

export function forEachLine(text: string, visit: (line: string, lineNumber: number) => void): void {
  walkLines(
    text,
    (line, lineNumber) => {
      visit(line, lineNumber);
      return false;
    },
    Infinity,
  );
}

/** Whether one of the first `limit` lines passes `test`; reads no line after the first that does. */
export function someLine(text: string, test: (line: string) => boolean, limit = Infinity): boolean {
  return walkLines(text, test, limit);
}
