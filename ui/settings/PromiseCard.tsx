import { Card } from '../shell/elements';
import { useTexts } from '../shell/texts';

export function PromiseCard() {
  const t = useTexts().settings;
  return (
    <Card className="stack" data-card="promise">
      <h3>{t.promiseTitle}</h3>
      <ul className="promise-list">
        {t.promise.map((line) => (
          <li key={line}>{line}</li>
        ))}
      </ul>
    </Card>
  );
}
