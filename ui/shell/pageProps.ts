import type { ReactElement } from 'react';
import type { AppData, DocumentUpdate } from '../document/types';
import type { Navigate, Route, RouteName } from './routes';

/** What the frame hands to the page of the current route. */
export interface PageProps<R extends Route = Route> {
  readonly data: AppData;
  /** The keeper's update function: the only way a page changes the document. */
  readonly update: (change: DocumentUpdate) => void;
  readonly navigate: Navigate;
  /** The current route, with the item it was opened on. */
  readonly route: R;
}

/** The page drawn for each route; it receives the route with its own name. */
export type RoutePages = {
  readonly [N in RouteName]: (props: PageProps<Extract<Route, { name: N }>>) => ReactElement;
};
