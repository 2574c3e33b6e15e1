import { useState } from 'react';
import { Button } from '../../../shell/elements';
import { useTexts } from '../../../shell/texts';
import { formatCount } from '../format';

export interface PagedTableProps {
  readonly caption: string;
  readonly columns: readonly string[];
  /** Cell texts, row by row; the first cell heads its row. */
  readonly rows: readonly (readonly string[])[];
  readonly pageSize: number;
}

/**
 * A data table that draws one page of rows at a time, so that years of
 * weeks or thousands of participants never become one long task.
 */
export function PagedTable({ caption, columns, rows, pageSize }: PagedTableProps) {
  const texts = useTexts();
  const t = texts.insights;
  const [page, setPage] = useState(0);
  const pages = Math.max(1, Math.ceil(rows.length / pageSize));
  const first = page * pageSize;
  const shown = rows.slice(first, first + pageSize);
  return (
    <div className="paged-table">
      <div className="table-scroll">
        <table>
          <caption>{caption}</caption>
          <thead>
            <tr>
              {columns.map((column) => <th key={column} scope="col">{column}</th>)}
            </tr>
          </thead>
          <tbody>
            {shown.map((cells, index) => (
              <tr key={first + index}>
                {cells.map((cell, column) =>
                  column === 0 ? <th key={column} scope="row"><bdi>{cell}</bdi></th> : <td key={column}>{cell}</td>,
                )}
              </tr>
            ))}
          </tbody>
        </table>
      </div>
      {pages > 1 && (
        <div className="action-row pager">
          <Button variant="ghost" size="sm" disabled={page === 0} onClick={() => { setPage(page - 1); }}>{t.earlier}</Button>
          <span className="muted" aria-live="polite">
            {t.pageRange({
              from: formatCount(first + 1, texts.locale),
              to: formatCount(first + shown.length, texts.locale),
              total: formatCount(rows.length, texts.locale),
            })}
          </span>
          <Button variant="ghost" size="sm" disabled={page >= pages - 1} onClick={() => { setPage(page + 1); }}>{t.later}</Button>
        </div>
      )}
    </div>
  );
}
