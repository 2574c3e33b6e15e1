// Where the user is: one of the six pages, optionally opened on one item.
// The current route lives only in memory and starts at home.

/** The six route names, in navigation order. */
export const ROUTES = ['home', 'sessions', 'selfmap', 'dialogs', 'export', 'settings'] as const;
export type RouteName = (typeof ROUTES)[number];

export type Route =
  | { readonly name: 'home' }
  /** `sessionId` opens the route on that session; `entryId` shows one of its notes. */
  | { readonly name: 'sessions'; readonly sessionId?: string; readonly entryId?: string }
  | { readonly name: 'selfmap' }
  /** `dialogId` selects an imported dialog; `reportId` shows one report. */
  | { readonly name: 'dialogs'; readonly dialogId?: string; readonly reportId?: string }
  | { readonly name: 'export' }
  | { readonly name: 'settings' };

/** The route with the given name, opened on no item. */
export function routeNamed(name: RouteName): Route {
  return { name };
}

export const HOME_ROUTE: Route = { name: 'home' };

export type Navigate = (route: Route) => void;
