// In a window driven by automated tests (WebDriver sets `navigator.webdriver`),
// the keeper is reachable from test scripts, so that they can apply document
// updates and flush them exactly as the screens do. Never in a normal run.

import type { DocumentKeeper } from '../document/keeper';
import type { LiveSearchIndex } from '../search/liveIndex';

export function exposeKeeperForAutomation(keeper: DocumentKeeper): void {
  if (typeof navigator === 'undefined' || !navigator.webdriver) return;
  Object.defineProperty(window, '__nivraKeeper', { value: keeper, configurable: true });
}

/** The search index, for benchmarks that wait for its build; automated runs only. */
export function exposeSearchForAutomation(index: LiveSearchIndex): void {
  if (typeof navigator === 'undefined' || !navigator.webdriver) return;
  Object.defineProperty(window, '__nivraSearch', { value: index, configurable: true });
}
