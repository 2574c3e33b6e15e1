import { useEffect, useMemo, useRef, useState, type KeyboardEvent, type ReactElement } from 'react';
import type { AppData, DocumentUpdate } from '../document/types';
import { usePlatform } from '../platform/PlatformContext';
import type { PageProps, RoutePages } from './pageProps';
import { HOME_ROUTE, opensItem, routeNamed, type Route } from './routes';
import { SearchField } from './search/SearchField';
import { useSearchIndex } from './search/SearchContext';
import { SearchResults } from './search/SearchResults';
import { keepFocusIn } from './focusKeeper';
import { Sidebar } from './Sidebar';
import { StepBanner } from './steps/StepBanner';
import { useTexts } from './texts';
import { useLatestCallback } from './useLatestCallback';

export interface FrameProps {
  readonly data: AppData;
  readonly saveError?: string | undefined;
  readonly update: (change: DocumentUpdate) => void;
  readonly pages: RoutePages;
}

/** The sidebar and the page of the current route; every start opens at home. */
export function Frame({ data, saveError, update, pages }: FrameProps) {
  const t = useTexts();
  const { mode } = usePlatform();
  const [route, setRoute] = useState<Route>(HOME_ROUTE);
  // Each opening of an item draws its page afresh, even the page shown.
  const [visit, setVisit] = useState(0);
  const content = useRef<HTMLElement>(null);
  const navigated = useRef(false);
  const search = useFrameSearch();
  // Stays the same function, so typing a search does not draw the page again.
  const navigate = useLatestCallback((next: Route) => {
    navigated.current = true;
    search.close({ restoreScroll: false });
    if (opensItem(next)) setVisit((current) => current + 1);
    setRoute(next);
    window.scrollTo(0, 0);
  });
  useEffect(() => (content.current === null ? undefined : keepFocusIn(content.current)), []);
  useEffect(() => {
    if (!navigated.current) return;
    navigated.current = false;
    // A control of the old page that led here is gone, and focus with it: the
    // new page's heading takes it, so the keyboard goes on from the page's
    // start. Navigation from the sidebar leaves focus where it is; a page
    // opened on one item focuses that item itself.
    const focused = document.activeElement;
    if (opensItem(route)) return;
    if (focused === null || focused === document.body || content.current?.contains(focused) === true) {
      content.current?.querySelector<HTMLElement>('h2')?.focus({ preventScroll: true });
    }
  }, [route]);
  // Each page is typed for its own route; the table pairs them by name.
  const Page = pages[route.name] as (props: PageProps) => ReactElement;
  // Keyed by route name: leaving a page drops whatever was typed into it.
  const page = useMemo(
    () => <Page key={`${route.name}.${String(visit)}`} data={data} update={update} navigate={navigate} route={route} />,
    [Page, route, visit, data, update, navigate],
  );
  return (
    <div className="app-shell">
      <Sidebar
        current={route.name}
        mode={mode}
        onNavigate={(name) => { navigate(routeNamed(name)); }}
        search={search.index === undefined ? undefined : (
          <SearchField
            value={search.text}
            resultsId={search.shown ? RESULTS_ID : undefined}
            inputRef={search.field}
            onChange={search.type}
            onSubmit={search.open}
            onKeyDown={search.onFieldKey}
          />
        )}
      />
      <main className="content" ref={content}>
        {saveError !== undefined && (
          <p className="error save-error" role="alert">{t.app.saveError({ message: saveError })}</p>
        )}
        {search.index !== undefined && search.shown && (
          <SearchResults
            id={RESULTS_ID}
            index={search.index}
            text={search.text}
            anonymize={data.settings.anonymizeDialogNames}
            onOpen={navigate}
            onClose={() => { search.close({ restoreScroll: true }); search.field.current?.focus(); }}
          />
        )}
        {/* While results are shown the page stays, hidden, with what was typed into it. */}
        <div className="route-page" hidden={search.shown}>
          {page}
        </div>
        <StepBanner />
      </main>
    </div>
  );
}

const RESULTS_ID = 'search-results';

/** Whether a key press lands in a field that takes text, where "/" is typed, not a shortcut. */
function inTextField(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  if (target.isContentEditable || target instanceof HTMLTextAreaElement || target instanceof HTMLSelectElement) return true;
  return target instanceof HTMLInputElement && !['button', 'checkbox', 'radio', 'submit', 'reset', 'range', 'file', 'color'].includes(target.type);
}

/**
 * The search field's text and whether its results stand in place of the
 * page. Ctrl+K, and "/" outside text fields, reach the field from anywhere.
 * The text lives only here, in memory, for the life of the frame.
 */
function useFrameSearch() {
  const index = useSearchIndex();
  const [text, setText] = useState('');
  const [shown, setShown] = useState(false);
  const field = useRef<HTMLInputElement>(null);
  const pageScroll = useRef(0);

  const show = () => {
    if (shown) return;
    pageScroll.current = window.scrollY;
    setShown(true);
    window.scrollTo(0, 0);
  };
  const close = ({ restoreScroll }: { restoreScroll: boolean }) => {
    if (!shown) return;
    setShown(false);
    if (restoreScroll) {
      const top = pageScroll.current;
      requestAnimationFrame(() => { window.scrollTo(0, top); });
    }
  };

  useEffect(() => {
    const onKey = (event: globalThis.KeyboardEvent) => {
      const ctrlK = (event.ctrlKey || event.metaKey) && !event.altKey && !event.shiftKey && (event.key.toLowerCase() === 'k' || event.code === 'KeyK');
      const slash = event.key === '/' && !event.ctrlKey && !event.metaKey && !event.altKey && !inTextField(event.target);
      if (!ctrlK && !slash) return;
      event.preventDefault();
      field.current?.focus();
      field.current?.select();
    };
    document.addEventListener('keydown', onKey);
    return () => {
      document.removeEventListener('keydown', onKey);
    };
  }, []);

  const onFieldKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Escape') {
      // The first Escape brings the page back; the next empties the field.
      event.preventDefault();
      if (shown) close({ restoreScroll: true });
      else setText('');
    } else if (event.key === 'ArrowDown' && shown) {
      event.preventDefault();
      document.querySelector<HTMLElement>(`#${RESULTS_ID} .search-result`)?.focus();
    }
  };

  return {
    index,
    text,
    shown,
    field,
    close,
    open: () => {
      if (text.trim() !== '') show();
    },
    type: (next: string) => {
      setText(next);
      if (next.trim() === '') close({ restoreScroll: true });
      else show();
    },
    onFieldKey,
  };
}
