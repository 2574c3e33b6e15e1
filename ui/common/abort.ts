// Cancelling long work with the platform's AbortSignal: the waiting promise
// rejects at once with an error named "AbortError" and a late result is dropped.

/** The error an aborted operation rejects with. */
export function abortError(): DOMException {
  return new DOMException('The operation was aborted.', 'AbortError');
}

export function isAbortError(failure: unknown): boolean {
  return failure instanceof Error || failure instanceof DOMException ? failure.name === 'AbortError' : false;
}

/**
 * Settles like `work`, unless `signal` aborts first: then rejects with an
 * AbortError and ignores whatever `work` later yields.
 */
export function abortable<T>(work: Promise<T>, signal: AbortSignal | undefined): Promise<T> {
  if (!signal) return work;
  if (signal.aborted) {
    work.catch(() => undefined);
    return Promise.reject(abortError());
  }
  return new Promise<T>((resolve, reject) => {
    const onAbort = () => {
      reject(abortError());
    };
    signal.addEventListener('abort', onAbort, { once: true });
    work.then(
      (value) => {
        signal.removeEventListener('abort', onAbort);
        resolve(value);
      },
      (failure: unknown) => {
        signal.removeEventListener('abort', onAbort);
        // Passed on as it came: callers tell the host's plain-text failures
        // from error objects, whatever a signal was given or not.
        // eslint-disable-next-line @typescript-eslint/prefer-promise-reject-errors
        reject(failure);
      },
    );
  });
}
