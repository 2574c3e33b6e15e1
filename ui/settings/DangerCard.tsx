import { useState } from 'react';
import { Button, Card } from '../shell/elements';
import { useTexts } from '../shell/texts';

export interface DangerCardProps {
  /** Runs the reset; answers the failure's message when nothing was deleted. */
  readonly reset: () => Promise<string | undefined>;
}

export function DangerCard({ reset }: DangerCardProps) {
  const t = useTexts().settings;
  const [failure, setFailure] = useState<string | undefined>(undefined);
  const [running, setRunning] = useState(false);
  const start = () => {
    setFailure(undefined);
    setRunning(true);
    void reset().then((message) => {
      setRunning(false);
      setFailure(message);
    });
  };
  return (
    <Card className="stack danger-zone" data-card="danger">
      <h3>{t.dangerTitle}</h3>
      <p>{t.dangerText}</p>
      <div className="action-row">
        <Button variant="danger" disabled={running} onClick={start}>
          {t.dangerButton}
        </Button>
      </div>
      <div role="status">{failure !== undefined && <p className="error">{failure}</p>}</div>
    </Card>
  );
}
