import type { PageProps } from './pageProps';
import { CrisisCard } from './CrisisCard';
import { Button, Card } from './elements';
import { useTexts } from './texts';

/** The private room: what Nivra is, where to go next, and what is stored. Reads only. */
export function HomePage({ data, navigate }: PageProps) {
  const t = useTexts().home;
  const stats = [
    { key: 'notes', count: data.sessionEntries.length, label: t.stats.notes },
    { key: 'items', count: data.selfMap.items.length, label: t.stats.items },
    { key: 'reports', count: data.dialogReports.length, label: t.stats.reports },
  ] as const;
  const materials = [
    { key: 'inner', title: t.innerTitle, text: t.innerText },
    { key: 'relational', title: t.relationalTitle, text: t.relationalText },
    { key: 'map', title: t.mapTitle, text: t.mapText },
  ] as const;
  return (
    <div className="page-home">
      <section className="hero">
        <p className="eyebrow">{t.eyebrow}</p>
        <h2 tabIndex={-1}>{t.title}</h2>
        <p>{t.lead}</p>
        <div className="action-row">
          <Button onClick={() => { navigate({ name: 'sessions' }); }}>
            {data.sessionEntries.length > 0 ? t.continueRoute : t.startRoute}
          </Button>
          <Button variant="secondary" onClick={() => { navigate({ name: 'dialogs' }); }}>
            {t.openMirror}
          </Button>
        </div>
      </section>
      <div className="card-grid">
        {materials.map((material) => (
          <Card key={material.key}>
            <h3>{material.title}</h3>
            <p>{material.text}</p>
          </Card>
        ))}
      </div>
      <Card className="principles-card">
        <h3>{t.principlesTitle}</h3>
        <ul className="principles-grid">
          {t.principles.map((principle) => (
            <li key={principle} className="pill">{principle}</li>
          ))}
        </ul>
      </Card>
      <div className="stat-row">
        {stats.map((stat) => (
          <Card key={stat.key} className="stat-card" data-stat={stat.key}>
            <strong className="stat-number">{stat.count}</strong>
            <span>{stat.label}</span>
          </Card>
        ))}
      </div>
      <CrisisCard />
    </div>
  );
}
