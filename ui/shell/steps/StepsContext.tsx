import { createContext, useCallback, useContext, type ReactNode } from 'react';
import type { DocumentUpdate } from '../../document/types';
import type { StepKind, StepRunner } from './stepRunner';

const StepsContext = createContext<StepRunner | undefined>(undefined);

export function StepsProvider({ runner, children }: { runner: StepRunner; children: ReactNode }) {
  return <StepsContext value={runner}>{children}</StepsContext>;
}

export function useStepRunner(): StepRunner | undefined {
  return useContext(StepsContext);
}

/**
 * Runs a destructive step: through the app's step runner (snapshot first,
 * "Undo" offered), or, where none is provided (a page drawn alone in a
 * test), as a plain update.
 */
export function useDestructiveStep(update: (change: DocumentUpdate) => void) {
  const runner = useStepRunner();
  return useCallback(
    async (kind: StepKind, change: DocumentUpdate): Promise<boolean> => {
      if (!runner) {
        update(change);
        return true;
      }
      try {
        const { kept } = await runner.run(kind, change);
        return await kept;
      } catch {
        // The document is being replaced as a whole (a restore, "Delete everything"): the step has no document to act on.
        return false;
      }
    },
    [runner, update],
  );
}
