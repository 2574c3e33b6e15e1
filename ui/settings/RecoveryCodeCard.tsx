import { useState } from 'react';
import { createPortal } from 'react-dom';
import { failureMessage } from '../common/failure';
import { formatDate } from '../i18n/dates';
import { usePlatform } from '../platform/PlatformContext';
import { groupsOf } from '../platform/recoveryCode';
import { Button, Card } from '../shell/elements';
import { useTexts } from '../shell/texts';
import { recoverySheet, recoverySheetText } from './recoverySheet';

// The data key as a recovery code, shown only after a confirmation. The code
// lives in this card's state alone: hiding the card, leaving the page or
// closing the window drops it; nothing stores it.

function CodeGroups({ code, label }: { code: string; label: string }) {
  return (
    <p className="recovery-code" role="group" aria-label={label}>
      {groupsOf(code).map((group, index) => (
        // The groups are positions in one code, so the index is their identity.
        <span key={index}>{group}</span>
      ))}
    </p>
  );
}

export function RecoveryCodeCard() {
  const platform = usePlatform();
  const texts = useTexts();
  const t = texts.recovery;
  const [code, setCode] = useState<string | undefined>(undefined);
  const [failure, setFailure] = useState<string | undefined>(undefined);
  const [busy, setBusy] = useState(false);
  const dataKey = platform.dataKey;

  if (!dataKey) {
    return (
      <Card className="stack" data-card="recovery">
        <h3>{t.cardTitle}</h3>
        <p className="muted">{t.browserNoKey}</p>
      </Card>
    );
  }

  const show = async () => {
    setFailure(undefined);
    if (!(await platform.confirm(t.showConfirm))) return;
    setBusy(true);
    try {
      setCode(await dataKey.recoveryCode());
    } catch (error) {
      setFailure(t.failed({ message: failureMessage(error) }));
    } finally {
      setBusy(false);
    }
  };

  const sheet = code === undefined ? undefined : recoverySheet(texts, code, formatDate(texts.locale, new Date().toISOString()));

  return (
    <Card className="stack" data-card="recovery">
      <h3>{t.cardTitle}</h3>
      <p>{t.cardText}</p>
      {sheet === undefined ? (
        <div className="action-row">
          <Button variant="secondary" disabled={busy} onClick={() => void show()}>
            {t.show}
          </Button>
        </div>
      ) : (
        <>
          <CodeGroups code={sheet.code} label={t.codeAria} />
          <div className="action-row">
            <Button
              variant="secondary"
              onClick={() => {
                platform.print();
              }}
            >
              {t.print}
            </Button>
            <Button
              variant="secondary"
              onClick={() => {
                platform.offerDownload(t.fileName, recoverySheetText(sheet), 'text/plain');
              }}
            >
              {t.saveFile}
            </Button>
            <Button variant="ghost" onClick={() => {
                setCode(undefined);
              }}>
              {t.hide}
            </Button>
          </div>
          {/* Only the print style sheet shows this, and then nothing else; it sits
              directly in the body so that no scrolled container clips it on paper. */}
          {createPortal(
            <div className="recovery-sheet" aria-hidden="true">
              <h1>{sheet.title}</h1>
              <CodeGroups code={sheet.code} label={t.codeAria} />
              <p>{sheet.text}</p>
              <p>{sheet.date}</p>
            </div>,
            document.body,
          )}
        </>
      )}
      <div role="status">{failure !== undefined && <p className="error">{failure}</p>}</div>
    </Card>
  );
}
