import type { ReactElement } from 'react';
import { DialogsPage } from '../dialogs/screen/DialogsPage';
import type { TextTable } from '../i18n/languages';
import { usePlatform } from '../platform/PlatformContext';
import type { Platform } from '../platform/platform';
import { SelfMapPage } from '../selfmap/SelfMapPage';
import { SessionsPage } from '../sessions/SessionsPage';
import { HomePage } from '../shell/HomePage';
import { PageHeader } from '../shell/PageHeader';
import type { PageProps, RoutePages } from '../shell/pageProps';
import { useTexts } from '../shell/texts';

interface HeaderTexts {
  readonly eyebrow: string;
  readonly title: string;
  readonly lead: string;
}

/** A page whose screen is still to come: its header alone, in its layout. */
function headerOnlyPage(
  layout: string,
  header: (t: TextTable, platform: Platform) => HeaderTexts,
): (props: PageProps) => ReactElement {
  return function HeaderOnlyPage() {
    const { eyebrow, title, lead } = header(useTexts(), usePlatform());
    return (
      <div className={layout}>
        <PageHeader eyebrow={eyebrow} title={title} lead={lead} />
      </div>
    );
  };
}

/** The page drawn for each route; it receives the route with its own name. */
export const ROUTE_PAGES: RoutePages = {
  home: HomePage,
  sessions: ({ data, update, route }) => <SessionsPage data={data} update={update} sessionId={route.sessionId} />,
  selfmap: ({ data, update, navigate }) => <SelfMapPage data={data} update={update} navigate={navigate} />,
  dialogs: DialogsPage,
  export: headerOnlyPage('page-narrow', (t) => t.exportView),
  settings: headerOnlyPage('page-narrow', (t, platform) => ({
    ...t.settings,
    lead: platform.mode === 'desktop' ? t.settings.leadEncrypted : t.settings.leadBrowser,
  })),
};
