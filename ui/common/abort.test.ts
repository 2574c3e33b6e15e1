import { describe, expect, it } from 'vitest';
import { abortable } from './abort';

describe('abortable', () => {
  it.each([
    ['an error object', new Error('down')],
    // The desktop host words its failures as plain text; that must stay visible as such.
    ['plain text', 'connection refused'],
  ])('passes a failure of the work on unchanged: %s', async (_name, failure) => {
    // eslint-disable-next-line @typescript-eslint/prefer-promise-reject-errors -- the point of the case
    const work = Promise.reject(failure);
    await expect(abortable(work, new AbortController().signal)).rejects.toBe(failure);
  });

  it('rejects with an AbortError once the signal aborts', async () => {
    const controller = new AbortController();
    const pending = abortable(new Promise(() => undefined), controller.signal);
    controller.abort();
    await expect(pending).rejects.toMatchObject({ name: 'AbortError' });
  });
});
