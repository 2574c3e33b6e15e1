// Line splitting for the text formats: a line ends at a line feed, together
// with a carriage return right before it. A lone carriage return stays part
// of its line.

export function splitLines(text: string): string[] {
  const lines = text.split('\n');
  // The last piece has no line feed after it, so a carriage return ending it
  // is a lone one.
  for (let i = 0; i < lines.length - 1; i++) {
    const line = lines[i] as string;
    if (line.endsWith('\r')) lines[i] = line.slice(0, -1);
  }
  return lines;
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
