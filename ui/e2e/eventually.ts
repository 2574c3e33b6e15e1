// The one way end-to-end tests wait: for a condition, never for a time.

export interface EventuallyOptions {
  /** How long to keep trying; a loaded machine is slow, so be generous. */
  readonly timeoutMs?: number;
  /** The pause between two tries. */
  readonly everyMs?: number;
}

type Found<T> = Exclude<T, false | null | undefined>;

/**
 * Tries `attempt` until it gives a value other than false, null or undefined
 * and returns that value. A try that throws counts as "not yet"; when the time
 * is up the last such error is the cause of the timeout.
 */
export async function eventually<T>(
  attempt: () => T | Promise<T>,
  what: string,
  { timeoutMs = 10_000, everyMs = 50 }: EventuallyOptions = {},
): Promise<Found<T>> {
  const giveUp = Date.now() + timeoutMs;
  let lastError: unknown;
  for (;;) {
    try {
      const value = await attempt();
      if (value !== false && value !== null && value !== undefined) return value as Found<T>;
    } catch (error) {
      lastError = error;
    }
    if (Date.now() >= giveUp) {
      throw new Error(`timed out waiting for ${what}`, lastError === undefined ? undefined : { cause: lastError });
    }
    await new Promise((resolve) => setTimeout(resolve, everyMs));
  }
}
