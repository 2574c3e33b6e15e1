import { useEffect, useRef, useState, type ReactElement } from 'react';
import type { AppData, DocumentUpdate } from '../document/types';
import { usePlatform } from '../platform/PlatformContext';
import type { PageProps, RoutePages } from './pageProps';
import { HOME_ROUTE, routeNamed, type Route } from './routes';
import { keepFocusIn } from './focusKeeper';
import { Sidebar } from './Sidebar';
import { useTexts } from './texts';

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
  const content = useRef<HTMLElement>(null);
  const navigated = useRef(false);
  const navigate = (next: Route) => {
    navigated.current = true;
    setRoute(next);
    window.scrollTo(0, 0);
  };
  useEffect(() => (content.current === null ? undefined : keepFocusIn(content.current)), []);
  useEffect(() => {
    if (!navigated.current) return;
    navigated.current = false;
    // A control of the old page that led here is gone, and focus with it: the
    // new page's heading takes it, so the keyboard goes on from the page's
    // start. Navigation from the sidebar leaves focus where it is.
    const focused = document.activeElement;
    if (focused === null || focused === document.body || content.current?.contains(focused) === true) {
      content.current?.querySelector<HTMLElement>('h2')?.focus({ preventScroll: true });
    }
  }, [route]);
  // Each page is typed for its own route; the table pairs them by name.
  const Page = pages[route.name] as (props: PageProps) => ReactElement;
  return (
    <div className="app-shell">
      <Sidebar current={route.name} mode={mode} onNavigate={(name) => { navigate(routeNamed(name)); }} />
      <main className="content" ref={content}>
        {saveError !== undefined && (
          <p className="error save-error" role="alert">{t.app.saveError({ message: saveError })}</p>
        )}
        {/* Keyed by route name: leaving a page drops whatever was typed into it. */}
        <Page key={route.name} data={data} update={update} navigate={navigate} route={route} />
      </main>
    </div>
  );
}
