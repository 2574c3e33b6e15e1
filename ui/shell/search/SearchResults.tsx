import { memo, useMemo, useState, useSyncExternalStore, type KeyboardEvent } from 'react';
import { excerptOf } from '../../search/excerpt';
import type { LiveSearchIndex, ResultGroup, SearchResult } from '../../search/liveIndex';
import { parseQuery, type SearchQuery } from '../../search/query';
import { SEARCH_KINDS, type SearchKind } from '../../search/sources';
import { Button } from '../elements';
import type { Route } from '../routes';
import { useTexts } from '../texts';
import { resultContext, resultRoute } from './resultLabels';

/** Results shown per kind at first, and added by "Show more". */
const FIRST_SHOWN = 5;
const MORE = 40;

type Terms = Extract<SearchQuery, { kind: 'terms' }>;

export interface SearchResultsProps {
  readonly id: string;
  readonly index: LiveSearchIndex;
  readonly text: string;
  readonly anonymize: boolean;
  readonly onOpen: (route: Route) => void;
  /** Escape, or the back button: the page comes back. */
  readonly onClose: () => void;
}

const initialShown = (): Record<SearchKind, number> =>
  Object.fromEntries(SEARCH_KINDS.map((kind) => [kind, FIRST_SHOWN])) as Record<SearchKind, number>;

/** Moves focus among the result buttons with the arrow keys. */
function moveAmongResults(event: KeyboardEvent<HTMLElement>, onClose: () => void): void {
  if (event.key === 'Escape') {
    event.preventDefault();
    onClose();
    return;
  }
  if (event.key !== 'ArrowDown' && event.key !== 'ArrowUp') return;
  const buttons = [...event.currentTarget.querySelectorAll<HTMLButtonElement>('.search-result')];
  const at = buttons.indexOf(document.activeElement as HTMLButtonElement);
  if (at < 0) return;
  event.preventDefault();
  buttons[Math.min(buttons.length - 1, Math.max(0, at + (event.key === 'ArrowDown' ? 1 : -1)))]?.focus();
}

/** The results of the typed search, grouped by kind, each opening its item. */
export function SearchResults({ id, index, text, anonymize, onOpen, onClose }: SearchResultsProps) {
  const t = useTexts().search;
  const [shown, setShown] = useState(initialShown);
  const query = useMemo(() => parseQuery(text), [text]);
  const limit = Math.max(...Object.values(shown));
  // Drawn again, and so searched again, when the query or the document
  // changes or the index has read more (its version moves).
  useSyncExternalStore(index.subscribe, index.getVersion);
  const answer = index.search(query, limit);
  const status =
    query.kind === 'too-short'
      ? t.typeMore
      : query.kind === 'terms' && answer.groups.length === 0 && !answer.partial
        ? t.nothingFound
        : answer.partial && query.kind === 'terms'
          ? t.partial
          : '';
  return (
    <section id={id} className="page-narrow search-results" aria-labelledby={`${id}-title`} onKeyDown={(event) => { moveAmongResults(event, onClose); }}>
      <header className="page-header">
        <h2 id={`${id}-title`} tabIndex={-1}>{t.resultsTitle}</h2>
        <p className="lead">{t.hint}</p>
      </header>
      <p className="muted search-status" role="status">{status}</p>
      {query.kind === 'terms' &&
        answer.groups.map((group) => (
          <ResultSection
            key={group.kind}
            group={group}
            shown={shown[group.kind]}
            query={query}
            anonymize={anonymize}
            onOpen={onOpen}
            onMore={() => { setShown((current) => ({ ...current, [group.kind]: current[group.kind] + MORE })); }}
          />
        ))}
      <div className="action-row">
        <Button variant="secondary" onClick={onClose}>{t.close}</Button>
      </div>
    </section>
  );
}

interface ResultSectionProps {
  readonly group: ResultGroup;
  readonly shown: number;
  readonly query: Terms;
  readonly anonymize: boolean;
  readonly onOpen: (route: Route) => void;
  readonly onMore: () => void;
}

function ResultSection({ group, shown, query, anonymize, onOpen, onMore }: ResultSectionProps) {
  const t = useTexts().search;
  const headingId = `search-group-${group.kind}`;
  const results = group.results.slice(0, shown);
  return (
    <section className="card stack compact search-group" aria-labelledby={headingId} data-kind={group.kind}>
      <h3 id={headingId}>
        {t.kinds[group.kind]} <span className="muted search-count">· {t.found({ count: group.total })}</span>
      </h3>
      <ul className="search-list">
        {results.map((result) => (
          <li key={result.doc}>
            <ResultButton result={result} query={query} anonymize={anonymize} onOpen={onOpen} />
          </li>
        ))}
      </ul>
      {group.total > results.length && (
        <div className="action-row">
          <Button variant="ghost" size="sm" onClick={onMore}>{t.showMore}</Button>
        </div>
      )}
    </section>
  );
}

interface ResultButtonProps {
  readonly result: SearchResult;
  readonly query: Terms;
  readonly anonymize: boolean;
  readonly onOpen: (route: Route) => void;
}

/** One result: where it stands, then its excerpt, matched words marked; all of it drawn as text. */
const ResultButton = memo(function ResultButton({ result, query, anonymize, onOpen }: ResultButtonProps) {
  const texts = useTexts();
  const context = resultContext(result, anonymize, texts);
  const parts = excerptOf(result.text, query);
  return (
    <button type="button" className="search-result" data-result-kind={result.kind} onClick={() => { onOpen(resultRoute(result)); }}>
      <span className="search-context">
        {context.map((piece, index) => (
          <span key={index}>
            {index > 0 && ' · '}
            <bdi>{piece}</bdi>
          </span>
        ))}
      </span>
      <bdi className="search-excerpt">
        {parts.map((part, index) => (part.match ? <mark key={index}>{part.text}</mark> : <span key={index}>{part.text}</span>))}
      </bdi>
    </button>
  );
});
