import { useTexts } from './texts';

// The screens before a document exists. They read the table of the detected
// system language, which the shell provides around them.

export function LoadingScreen() {
  const t = useTexts();
  return (
    <main className="start-screen" role="status">
      <p>{t.app.loading}</p>
    </main>
  );
}

/** A failed load; it offers no action, and nothing is saved in this run. */
export function LoadErrorScreen({ message }: { message: string }) {
  const t = useTexts();
  return (
    <main className="start-screen" role="alert">
      <h2>{t.app.loadErrorTitle}</h2>
      <p className="start-message">{message}</p>
      <p className="muted">{t.app.loadErrorHint}</p>
    </main>
  );
}
