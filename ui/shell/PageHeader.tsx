/** The opening of every page but the home page: eyebrow, heading and lead. */
export function PageHeader({ eyebrow, title, lead }: { eyebrow: string; title: string; lead: string }) {
  return (
    <header className="page-header">
      <p className="eyebrow">{eyebrow}</p>
      <h2 tabIndex={-1}>{title}</h2>
      <p className="lead">{lead}</p>
    </header>
  );
}
