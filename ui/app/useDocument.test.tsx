// @vitest-environment jsdom
import { act, cleanup, render, screen } from '@testing-library/react';
import { StrictMode } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { defaultAppData } from '../document/defaults';
import { DocumentKeeper } from '../document/keeper';
import { useDocumentKeeper, useDocumentState } from './useDocument';

function Status({ create }: { create: () => DocumentKeeper }) {
  const keeper = useDocumentKeeper(create);
  const state = useDocumentState(keeper);
  return <p>{state.status === 'ready' ? `ready ${state.data.settings.provider}` : state.status}</p>;
}

describe('useDocumentKeeper', () => {
  afterEach(() => { cleanup(); });

  it('loads once under StrictMode and renders every change', async () => {
    const load = vi.fn(() => Promise.resolve(defaultAppData(new Date(), 'en')));
    const keepers: DocumentKeeper[] = [];
    const create = () => {
      const keeper = new DocumentKeeper({ load, save: () => Promise.resolve(), lifecycle: { onHide: () => () => undefined } });
      keepers.push(keeper);
      return keeper;
    };
    render(<StrictMode><Status create={create} /></StrictMode>);
    expect(screen.getByText('loading')).toBeDefined();
    expect(await screen.findByText('ready mock')).toBeDefined();
    act(() => { keepers[0]?.setData((data) => ({ ...data, settings: { ...data.settings, provider: 'ollama' } })); });
    expect(screen.getByText('ready ollama')).toBeDefined();
    expect(load).toHaveBeenCalledTimes(1);
  });
});
