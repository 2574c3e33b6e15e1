import { Card } from './elements';
import { useTexts } from './texts';

function CrisisContent() {
  const t = useTexts();
  return (
    <>
      <p>{t.crisis.intro}</p>
      <ul className="crisis-list">
        {t.crisis.resources.map((resource) => (
          <li key={resource.name}>
            <strong>{resource.name}</strong>
            {/* Selected whole on one click so the number can be copied at once. */}
            <span className="crisis-contact">{resource.contact}</span>
            {resource.note !== '' && <small>{resource.note}</small>}
          </li>
        ))}
      </ul>
      <p className="muted">{t.crisis.disclaimer}</p>
    </>
  );
}

/** Crisis resources: a card on the home page, a closed disclosure elsewhere. */
export function CrisisCard({ compact = false }: { compact?: boolean }) {
  const t = useTexts();
  if (compact) {
    return (
      <details className="crisis-card compact">
        <summary>{t.crisis.title}</summary>
        <CrisisContent />
      </details>
    );
  }
  return (
    <Card className="crisis-card" aria-labelledby="crisis-title">
      <h3 id="crisis-title">{t.crisis.title}</h3>
      <CrisisContent />
    </Card>
  );
}
