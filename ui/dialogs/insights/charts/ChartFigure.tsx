import { useId, useState, type ReactNode } from 'react';
import { useTexts } from '../../../shell/texts';

export interface ChartFigureProps {
  readonly title: string;
  /** What the chart shows, in words: read before the picture, and all a screen reader needs with the table. */
  readonly summary: readonly string[];
  /** The chart's numbers; drawn only while the disclosure is open. */
  readonly table: () => ReactNode;
  readonly children: ReactNode;
  readonly className: string;
}

/**
 * One chart: its title and summary, the picture (hidden from screen readers,
 * which get the words and the table), and its data table behind a
 * disclosure that the keyboard reaches.
 */
export function ChartFigure({ title, summary, table, children, className }: ChartFigureProps) {
  const t = useTexts().insights;
  const id = useId();
  const [open, setOpen] = useState(false);
  return (
    <figure className={`chart-figure ${className}`} aria-labelledby={`${id}-title`}>
      <figcaption>
        <h4 id={`${id}-title`}>{title}</h4>
        {summary.map((line, index) => (
          <p key={index} className="chart-summary">{line}</p>
        ))}
      </figcaption>
      {children}
      <details className="chart-table" onToggle={(event) => { setOpen(event.currentTarget.open); }}>
        <summary>{t.dataTable}</summary>
        {open && table()}
      </details>
    </figure>
  );
}
