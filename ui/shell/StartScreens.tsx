import { usePlatform } from '../platform/PlatformContext';
import { LostKeyRecovery, useRecoveryOffer } from './LostKeyStart';
import { useTexts } from './texts';

// The screens before a document exists. They read the table of the detected
// system language, which the shell provides around them. Each is the page's
// main landmark; the status or alert is the block inside it.

/**
 * The brand's tile and name, as the page's first paint already shows them
 * (index.html), and the words, which fade in only when opening takes a while.
 */
export function LoadingScreen() {
  const t = useTexts();
  return (
    <main className="start-page">
      <div className="start-screen start-loading">
        <span className="brand-mark start-mark" aria-hidden="true" data-initial="N" />
        <h1>Nivra</h1>
        <p role="status">{t.app.loading}</p>
      </div>
    </main>
  );
}

/**
 * A failed load. Nothing is saved in this run, unless the data key was lost:
 * then the recovery code or a fresh start is offered below the message, and
 * either loads again.
 */
export function LoadErrorScreen({ message, reload }: { message: string; reload: () => void }) {
  const t = useTexts();
  const offer = useRecoveryOffer(usePlatform().dataKey);
  return (
    <main className="start-page" data-recovery={offer.status}>
      <div className="start-screen" role="alert">
        <h1>{t.app.loadErrorTitle}</h1>
        <p className="start-message">{message}</p>
        <p className="muted">{t.app.loadErrorHint}</p>
      </div>
      {offer.status === 'offered' && <LostKeyRecovery folder={offer.folder} reload={reload} />}
    </main>
  );
}
