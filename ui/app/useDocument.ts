// React's view of the document keeper: the shell creates one keeper for the
// page's life and pages read its state.

import { useEffect, useState, useSyncExternalStore } from 'react';
import type { DocumentKeeper, DocumentState } from '../document/keeper';

/** Creates the keeper once and runs it while the calling component is mounted. */
export function useDocumentKeeper(create: () => DocumentKeeper): DocumentKeeper {
  const [keeper] = useState(create);
  useEffect(() => {
    keeper.start();
    return () => {
      keeper.stop();
    };
  }, [keeper]);
  return keeper;
}

/** The keeper's current state; the component renders again when it changes. */
export function useDocumentState(keeper: DocumentKeeper): DocumentState {
  return useSyncExternalStore(keeper.subscribe, keeper.getSnapshot);
}
