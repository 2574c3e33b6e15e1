import { useEffect, useState } from 'react';
import { DocumentKeeper } from '../document/keeper';
import { exposeKeeperForAutomation, exposeSearchForAutomation } from './automationHandle';
import { loadAppData, saveAppData } from '../document/persistence';
import type { Platform } from '../platform/platform';
import { PlatformProvider } from '../platform/PlatformContext';
import { TasksProvider } from '../tasks/TasksContext';
import { TaskStore } from '../tasks/taskStore';
import { DocumentReplacementProvider } from '../shell/DocumentReplacement';
import { LiveSearchIndex } from '../search/liveIndex';
import { SearchProvider } from '../shell/search/SearchContext';
import { Shell } from '../shell/Shell';
import { StepRunner } from '../shell/steps/stepRunner';
import { StepsProvider } from '../shell/steps/StepsContext';
import { replaceStoredFor } from './replaceStored';
import { ROUTE_PAGES } from './routePages';
import { afterNextFrame } from './afterNextFrame';
import { useDocumentKeeper, useDocumentState } from './useDocument';

/** A keeper that loads from and saves to the platform's store. */
export function keeperFor(platform: Platform): DocumentKeeper {
  const keeper = new DocumentKeeper({
    load: async () => {
      const data = await loadAppData(platform.storage);
      // The start-up benchmark reads this mark (bench/startup.sh).
      performance.mark('document read');
      return data;
    },
    save: (data) => saveAppData(data, platform.storage.backend),
    lifecycle: platform.lifecycle,
  });
  exposeKeeperForAutomation(keeper);
  return keeper;
}

/**
 * The page's one keeper and one task store, created when the shell mounts
 * and kept for the page's life; the shell draws them.
 */
export function App({ platform }: { platform: Platform }) {
  const keeper = useDocumentKeeper(() => keeperFor(platform));
  const [tasks] = useState(() => new TaskStore(keeper.setData));
  const [replaceStored] = useState(() => replaceStoredFor(keeper, tasks));
  const [steps] = useState(
    () => new StepRunner({ applyStep: (update, guard) => keeper.applyStep(update, guard), snapshots: platform.snapshots }),
  );
  const state = useDocumentState(keeper);
  const [search] = useState(() => {
    const index = new LiveSearchIndex();
    exposeSearchForAutomation(index);
    return index;
  });
  // The index follows every document the keeper holds; it starts reading
  // after the first screen is drawn, in slices. A change reaches it after the
  // frame that shows the change, so a keystroke's frame never waits for it.
  useEffect(() => {
    const follow = () => {
      const current = keeper.state;
      if (current.status === 'ready') search.follow(current.data);
    };
    follow();
    const later = afterNextFrame(follow);
    const unsubscribe = keeper.subscribe(later.request);
    return () => {
      unsubscribe();
      later.cancel();
    };
  }, [keeper, search]);
  return (
    <PlatformProvider platform={platform}>
      <TasksProvider store={tasks}>
        <DocumentReplacementProvider replace={replaceStored}>
          <SearchProvider index={search}>
            <StepsProvider runner={steps}>
              <Shell state={state} update={keeper.setData} reload={keeper.reload} pages={ROUTE_PAGES} />
            </StepsProvider>
          </SearchProvider>
        </DocumentReplacementProvider>
      </TasksProvider>
    </PlatformProvider>
  );
}
