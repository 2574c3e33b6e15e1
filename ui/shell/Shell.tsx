import { useLayoutEffect, useState } from 'react';
import type { DocumentState } from '../document/keeper';
import type { DocumentUpdate } from '../document/types';
import { detectLanguage } from '../i18n/detectLanguage';
import { textsFor } from '../i18n/languages';
import { Frame } from './Frame';
import type { RoutePages } from './pageProps';
import { LoadErrorScreen, LoadingScreen } from './StartScreens';
import { TextsProvider } from './texts';

export interface ShellProps {
  readonly state: DocumentState;
  readonly update: (change: DocumentUpdate) => void;
  /** Loads again after a failed load (see DocumentKeeper.reload). */
  readonly reload: () => void;
  /** The page of each route, drawn in the frame. */
  readonly pages: RoutePages;
}

/**
 * One screen per store state: loading, the load error, or the frame. Before
 * the document is there the texts follow the system language; from then on
 * the document's language.
 */
export function Shell({ state, update, reload, pages }: ShellProps) {
  const [systemLanguage] = useState(() => detectLanguage());
  const language = state.status === 'ready' ? state.data.settings.language : systemLanguage;
  useLayoutEffect(() => {
    document.documentElement.lang = language;
  }, [language]);
  return (
    <TextsProvider texts={textsFor(language)}>
      {state.status === 'loading' && <LoadingScreen />}
      {state.status === 'error' && <LoadErrorScreen message={state.message} reload={reload} />}
      {state.status === 'ready' && (
        <Frame data={state.data} saveError={state.saveError} update={update} pages={pages} />
      )}
    </TextsProvider>
  );
}
