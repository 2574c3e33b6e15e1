import { createContext, useContext, type ReactNode } from 'react';
import type { AppData } from '../document/types';

/**
 * Removes the stored data with `clear` and puts the document it answers in
 * place of the current one; running model work is stopped so that nothing of
 * the old document is written back. With `savePending`, changes not yet
 * stored are stored first. Rejects with `clear`'s failure, the
 * document then staying as it was.
 */
export type ReplaceStored = (clear: () => Promise<AppData>, options?: { readonly savePending?: boolean }) => Promise<void>;

const ReplacementContext = createContext<ReplaceStored | undefined>(undefined);

export function DocumentReplacementProvider({ replace, children }: { replace: ReplaceStored; children: ReactNode }) {
  return <ReplacementContext.Provider value={replace}>{children}</ReplacementContext.Provider>;
}

/** The app's way to replace the stored document; every page is drawn inside its provider. */
export function useReplaceStored(): ReplaceStored {
  const replace = useContext(ReplacementContext);
  if (!replace) throw new Error('useReplaceStored() needs a DocumentReplacementProvider above it.');
  return replace;
}
