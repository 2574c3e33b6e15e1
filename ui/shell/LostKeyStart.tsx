import { useEffect, useState, type SyntheticEvent } from 'react';
import type { TextTable } from '../i18n/languages';
import type { DataKeyAccess } from '../platform/platform';
import { usePlatform } from '../platform/PlatformContext';
import { readRecoveryCode, type CodeReading } from '../platform/recoveryCode';
import { failureMessage } from '../common/failure';
import { Button, Field } from './elements';
import { useTexts } from './texts';

// The way back when the data file exists but its key is gone from the
// keyring, or the stored key does not open it: the recovery code, or a fresh
// start that keeps the unreadable file beside it. Nothing is written to the
// data file until it has been opened.

/** Whether the failed load is one the recovery code can mend; `checking` until the host answers. */
export type RecoveryOffer = { readonly status: 'checking' | 'none' } | { readonly status: 'offered'; readonly folder: string };

/** Asks the host once why the load failed; only a missing or non-matching key is offered a way back. */
export function useRecoveryOffer(dataKey: DataKeyAccess | undefined): RecoveryOffer {
  const [offer, setOffer] = useState<RecoveryOffer>({ status: dataKey ? 'checking' : 'none' });
  useEffect(() => {
    if (!dataKey) return undefined;
    let current = true;
    const settle = (next: RecoveryOffer) => {
      if (current) setOffer(next);
    };
    dataKey.state().then(
      ({ state, folder }) => {
        settle(state === 'missing' || state === 'mismatch' ? { status: 'offered', folder } : { status: 'none' });
      },
      // A locked or unreachable keyring: the load's own message says what to do.
      () => {
        settle({ status: 'none' });
      },
    );
    return () => {
      current = false;
    };
  }, [dataKey]);
  return offer;
}

type CodeProblem = Exclude<CodeReading, { ok: true }>;

function problemText(t: TextTable['recovery'], problem: CodeProblem): string {
  switch (problem.problem) {
    case 'empty':
      return t.empty;
    case 'alphabet':
      return t.alphabet({ characters: problem.characters });
    case 'length':
      return t.length({ count: problem.count });
    case 'check':
      return t.check;
  }
}

export interface LostKeyRecoveryProps {
  readonly folder: string;
  /** Loads the document again once the key is back or the file is out of the way. */
  readonly reload: () => void;
}

export function LostKeyRecovery({ folder, reload }: LostKeyRecoveryProps) {
  const t = useTexts().recovery;
  const platform = usePlatform();
  const dataKey = platform.dataKey;
  const [typed, setTyped] = useState('');
  const [problem, setProblem] = useState<string | undefined>(undefined);
  const [busy, setBusy] = useState(false);
  if (!dataKey) return null;

  const run = async (step: () => Promise<string | undefined>) => {
    setBusy(true);
    setProblem(undefined);
    let outcome: string | undefined;
    try {
      outcome = await step();
    } catch (failure) {
      outcome = failureMessage(failure);
    }
    setBusy(false);
    if (outcome === undefined) {
      setTyped('');
      reload();
    } else {
      setProblem(outcome);
    }
  };

  const open = (event: SyntheticEvent) => {
    event.preventDefault();
    const reading = readRecoveryCode(typed);
    // A typo is told at once, before the host is asked anything.
    if (!reading.ok) {
      setProblem(problemText(t, reading));
      return;
    }
    void run(async () => ((await dataKey.recover(reading.key)) ? undefined : t.wrongCode));
  };

  const startOver = async () => {
    if (!(await platform.confirm(t.startOverConfirm({ folder })))) return;
    void run(async () => {
      await dataKey.moveAside();
      return undefined;
    });
  };

  return (
    <section className="start-recovery stack" aria-labelledby="recovery-title">
      <h2 id="recovery-title">{t.title}</h2>
      <p className="muted">{t.intro}</p>
      <form className="stack" onSubmit={open}>
        <Field label={t.codeLabel}>
          {(id) => (
            <input
              id={id}
              className="input recovery-input"
              value={typed}
              autoComplete="off"
              autoCapitalize="characters"
              spellCheck={false}
              aria-describedby="recovery-hint recovery-problem"
              onChange={(event) => {
                setTyped(event.target.value);
                setProblem(undefined);
              }}
            />
          )}
        </Field>
        <p id="recovery-hint" className="muted">
          {t.codeHint}
        </p>
        <div className="action-row">
          <Button type="submit" disabled={busy}>
            {busy ? t.opening : t.open}
          </Button>
        </div>
      </form>
      <div id="recovery-problem" role="status">
        {problem !== undefined && <p className="error">{problem}</p>}
      </div>
      <hr />
      <p className="muted">{t.startOverText}</p>
      <div className="action-row">
        <Button variant="danger" disabled={busy} onClick={() => void startOver()}>
          {t.startOver}
        </Button>
      </div>
    </section>
  );
}
