import type { ComponentType } from 'react';
import type { AppData, DocumentUpdate } from '../document/types';
import type { TextTable } from '../i18n/languages';
import { hasDesktopHost } from '../page/host';
import { clearAppData } from '../document/persistence';
import { ExportPage } from '../export/ExportPage';
import { offerDownload } from '../export/offerDownload';
import { SettingsPage } from '../settings/SettingsPage';
import { HomePage } from './HomePage';
import { PageHeader } from './PageHeader';
import type { Route } from './routes';
import { useTexts } from './texts';

/** What the frame hands to the page of the current route. */
export interface PageProps {
  readonly data: AppData;
  readonly setData: (update: DocumentUpdate) => void;
  readonly setRoute: (route: Route) => void;
}

interface HeaderTexts {
  readonly eyebrow: string;
  readonly title: string;
  readonly lead: string;
}

/** A page whose screen is still to come: its header alone, in its layout. */
function headerOnlyPage(layout: string, header: (t: TextTable) => HeaderTexts): ComponentType<PageProps> {
  return function HeaderOnlyPage() {
    const { eyebrow, title, lead } = header(useTexts());
    return (
      <div className={layout}>
        <PageHeader eyebrow={eyebrow} title={title} lead={lead} />
      </div>
    );
  };
}

/** The page drawn for each route. */
export const ROUTE_PAGES: Readonly<Record<Route, ComponentType<PageProps>>> = {
  home: HomePage,
  sessions: headerOnlyPage('page-grid two-columns', (t) => t.sessions),
  selfmap: headerOnlyPage('page-narrow', (t) => t.selfMap),
  dialogs: headerOnlyPage('page-grid two-columns wide-left', (t) => t.dialogs),
  export: ({ data, setData }) => (
    <ExportPage data={data} update={setData} platform={{ confirm: (q) => window.confirm(q), offerDownload, readFileAsText: (file) => file.text() }} />
  ),
  settings: ({ data, setData }) => (
    <SettingsPage
      data={data}
      update={setData}
      platform={{ mode: hasDesktopHost() ? 'desktop' : 'browser', confirm: (q) => window.confirm(q), clearData: () => clearAppData() }}
    />
  ),
};
