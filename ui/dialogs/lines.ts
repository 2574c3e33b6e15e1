// Line splitting for the text formats: a line ends at a line feed, together
// with a carriage return right before it. A lone carriage return stays part
// of its line.

const CARRIAGE_RETURN = 13;

/**
 * Calls `visit` with each line and its 1-based number, without holding all
 * lines at once: an export of half a million lines stays one string.
 */
export function forEachLine(text: string, visit: (line: string, lineNumber: number) => void): void {
  let start = 0;
  for (let lineNumber = 1; ; lineNumber++) {
    const end = text.indexOf('\n', start);
    if (end === -1) {
      // No line feed follows, so a carriage return at the very end is a lone one.
      visit(text.slice(start), lineNumber);
      return;
    }
    visit(text.slice(start, end > start && text.charCodeAt(end - 1) === CARRIAGE_RETURN ? end - 1 : end), lineNumber);
    start = end + 1;
  }
}

/** The first `count` lines only, without cutting the rest of a long text. */
export function firstLines(text: string, count: number): string[] {
  const lines: string[] = [];
  let start = 0;
  while (lines.length < count && start <= text.length) {
    const end = text.indexOf('\n', start);
    const line = text.slice(start, end === -1 ? text.length : end);
    lines.push(line.endsWith('\r') && end !== -1 ? line.slice(0, -1) : line);
    if (end === -1) break;
    start = end + 1;
  }
  return lines;
}
