// Builders for the two leaf kinds that are not plain texts or template
// functions, so every table produces the same read-only shapes.

/** A fixed, ordered list of texts (shown as bullets, pills or numbered lines). */
export function list(...items: readonly string[]): readonly string[] {
  return items;
}

export interface CrisisResource {
  readonly name: string;
  /** Plain text, selected whole on one click so it can be copied at once. */
  readonly contact: string;
  /** Empty when the resource has no note; then no note line is shown. */
  readonly note: string;
}

export function resources(...items: readonly CrisisResource[]): readonly CrisisResource[] {
  return items;
}
