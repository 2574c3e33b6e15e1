import { useSyncExternalStore } from 'react';
import { Button } from '../elements';
import { useTexts } from '../texts';
import { useStepRunner } from './StepsContext';
import type { StepRunner } from './stepRunner';

/** The calm line after a destructive step: what happened and "Undo", or why it did not happen. */
export function StepBanner() {
  const runner = useStepRunner();
  return runner ? <Notice runner={runner} /> : null;
}

function Notice({ runner }: { runner: StepRunner }) {
  const t = useTexts().steps;
  const notice = useSyncExternalStore(runner.subscribe, runner.getSnapshot);
  return (
    <div role="status" className="step-banner-slot">
      {notice?.kind === 'undo' && (
        <div className="step-banner" data-step={notice.step}>
          <span>{t.done[notice.step]}</span>
          <Button variant="secondary" size="sm" onClick={runner.undo}>
            {t.undo}
          </Button>
        </div>
      )}
      {notice?.kind === 'notTaken' && (
        <div className="step-banner error" data-step="not-taken">
          <span>{t.notTaken({ message: notice.message })}</span>
          <Button variant="ghost" size="sm" onClick={runner.dismiss}>
            {t.dismiss}
          </Button>
        </div>
      )}
    </div>
  );
}
