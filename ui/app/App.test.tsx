// @vitest-environment jsdom
import { act, cleanup, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { MemoryBackend } from '../document/testBackends';
import { SAVE_DELAY_MS } from '../document/keeper';
import { textsFor } from '../i18n/languages';
import { fakePlatform } from '../platform/fakePlatform';
import { App } from './App';

describe('App', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    vi.stubGlobal('scrollTo', () => undefined);
  });
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
    vi.unstubAllGlobals();
  });

  it.each([
    ['desktop', textsFor('ru').privacyBadge.encrypted],
    ['browser', textsFor('ru').privacyBadge.browser],
  ] as const)('in %s mode loads from the platform store and writes the document back there', async (mode, badge) => {
    const backend = new MemoryBackend(mode === 'desktop' ? 'encrypted' : 'browser', '{"version":2,"settings":{"language":"ru"}}');
    render(<App platform={fakePlatform({ mode, storage: { backend } })} />);
    await act(() => vi.advanceTimersByTimeAsync(SAVE_DELAY_MS));
    expect(screen.getByText(badge)).toBeTruthy();
    expect(backend.calls).toEqual(['load', 'save']);
    expect(JSON.parse(backend.text ?? '')).toMatchObject({ settings: { language: 'ru' } });
  });
});
