// Where the user is: one of the six pages, optionally opened on one item.
// The current route lives only in memory and starts at home.

/** The six route names, in navigation order. */
export const ROUTES = ['home', 'sessions', 'selfmap', 'dialogs', 'export', 'settings'] as const;
export type RouteName = (typeof ROUTES)[number];

export type Route =
  | { readonly name: 'home' }
  /**
   * `sessionId` opens the route on that session; `entryId` shows one of its
   * notes, focused on its text or on its reflection (`part`).
   */
  | { readonly name: 'sessions'; readonly sessionId?: string; readonly entryId?: string; readonly part?: NotePart }
  /** `itemId` shows that item's card, focused. */
  | { readonly name: 'selfmap'; readonly itemId?: string }
  /**
   * `dialogId` selects an imported dialog; `reportId` shows one report, and
   * `findingId` focuses one of its findings ("summary" its title);
   * `messageId` shows a message of the dialog among its neighbours.
   */
  | {
      readonly name: 'dialogs';
      readonly dialogId?: string;
      readonly reportId?: string;
      readonly findingId?: string;
      readonly messageId?: string;
    }
  | { readonly name: 'export' }
  | { readonly name: 'settings' };

/** The part of a note a route points at. */
export type NotePart = 'note' | 'reflection';

/** The route with the given name, opened on no item. */
export function routeNamed(name: RouteName): Route {
  return { name };
}

export const HOME_ROUTE: Route = { name: 'home' };

export type Navigate = (route: Route) => void;

/** Whether the route opens on one item, which then takes the focus. */
export function opensItem(route: Route): boolean {
  switch (route.name) {
    case 'sessions':
      return route.entryId !== undefined;
    case 'selfmap':
      return route.itemId !== undefined;
    case 'dialogs':
      return route.findingId !== undefined || route.messageId !== undefined;
    default:
      return false;
  }
}
