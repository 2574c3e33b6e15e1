/** The six routes, in navigation order. The current route lives only in memory. */
export const ROUTES = ['home', 'sessions', 'selfmap', 'dialogs', 'export', 'settings'] as const;
export type Route = (typeof ROUTES)[number];
