import { useState } from 'react';
import type { AppData, DocumentUpdate } from '../document/types';
import { ROUTE_PAGES } from './routePages';
import type { Route } from './routes';
import { Sidebar, type Mode } from './Sidebar';
import { useTexts } from './texts';

export interface FrameProps {
  readonly data: AppData;
  readonly saveError?: string | undefined;
  readonly setData: (update: DocumentUpdate) => void;
  readonly mode: Mode;
}

/** The sidebar and the page of the current route; every start opens at home. */
export function Frame({ data, saveError, setData, mode }: FrameProps) {
  const t = useTexts();
  const [route, setRoute] = useState<Route>('home');
  const navigate = (next: Route) => {
    setRoute(next);
    window.scrollTo(0, 0);
  };
  const Page = ROUTE_PAGES[route];
  return (
    <div className="app-shell">
      <Sidebar route={route} mode={mode} onNavigate={navigate} />
      <main className="content">
        {saveError !== undefined && (
          <p className="error save-error" role="alert">{t.app.saveError({ message: saveError })}</p>
        )}
        {/* Keyed by route: leaving a page drops whatever was typed into it. */}
        <Page key={route} data={data} setData={setData} setRoute={navigate} />
      </main>
    </div>
  );
}
