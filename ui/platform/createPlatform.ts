// Builds the page's one platform object: with the bridge the desktop host
// injected, or for a plain browser when there is none.

import { bridgeTo, injectedDesktopHost, type DesktopHost } from './host';
import { changedMemberSaves } from './changedMemberSaves';
import { hostDataKey } from './dataKey';
import { hostTransport } from './hostTransport';
import { httpTransport } from './httpTransport';
import { browserPageLifecycle } from './pageLifecycle';
import type { Platform } from './platform';
import { pageServices } from './browserServices';
import { hostSnapshots } from './snapshots';
import { browserBackend, encryptedBackend } from './storageBackends';

/** Encrypted storage and model commands through the host's bridge. */
export function desktopPlatform(host: DesktopHost): Platform {
  const bridge = bridgeTo(host);
  const saveDocument = host.send && changedMemberSaves(host.send);
  return {
    mode: 'desktop',
    storage: { backend: encryptedBackend(bridge, saveDocument), browserCopy: browserBackend },
    models: hostTransport(bridge),
    lifecycle: browserPageLifecycle,
    ...pageServices,
    snapshots: hostSnapshots(bridge),
    dataKey: hostDataKey(bridge),
  };
}

/** Unencrypted local storage and direct HTTP to the model server. */
export function browserPlatform(): Platform {
  return {
    mode: 'browser',
    storage: { backend: browserBackend },
    models: httpTransport,
    lifecycle: browserPageLifecycle,
    ...pageServices,
  };
}

/** The platform of this page; the mode it picks holds for the page's life. */
export function createPlatform(): Platform {
  const host = injectedDesktopHost();
  return host ? desktopPlatform(host) : browserPlatform();
}
