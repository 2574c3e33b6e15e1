// @vitest-environment jsdom
import { describe, expect, it, vi } from 'vitest';
import { browserPageLifecycle } from './pageLifecycle';

describe('browserPageLifecycle', () => {
  it('reports the page being hidden and the page-hide notification until unsubscribed', () => {
    const hidden = vi.fn();
    const stop = browserPageLifecycle.onHide(hidden);
    const setVisibility = (value: DocumentVisibilityState) => {
      Object.defineProperty(document, 'visibilityState', { value, configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    };
    setVisibility('visible');
    expect(hidden).not.toHaveBeenCalled();
    setVisibility('hidden');
    window.dispatchEvent(new Event('pagehide'));
    expect(hidden).toHaveBeenCalledTimes(2);
    stop();
    setVisibility('hidden');
    window.dispatchEvent(new Event('pagehide'));
    expect(hidden).toHaveBeenCalledTimes(2);
  });
});
