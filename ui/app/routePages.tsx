import { DialogsPage } from '../dialogs/screen/DialogsPage';
import { ExportPage } from '../export/ExportPage';
import { SelfMapPage } from '../selfmap/SelfMapPage';
import { SessionsPage } from '../sessions/SessionsPage';
import { SettingsPage } from '../settings/SettingsPage';
import { HomePage } from '../shell/HomePage';
import type { RoutePages } from '../shell/pageProps';

/** The page drawn for each route; it receives the route with its own name. */
export const ROUTE_PAGES: RoutePages = {
  home: HomePage,
  sessions: ({ data, update, route }) => (
    <SessionsPage
      data={data}
      update={update}
      sessionId={route.sessionId}
      reveal={route.entryId === undefined ? undefined : { entryId: route.entryId, part: route.part ?? 'note' }}
    />
  ),
  selfmap: ({ data, update, navigate, route }) => <SelfMapPage data={data} update={update} navigate={navigate} itemId={route.itemId} />,
  dialogs: DialogsPage,
  export: ExportPage,
  settings: SettingsPage,
};
