import type { DocumentKeeper } from '../document/keeper';
import type { ReplaceStored } from '../shell/DocumentReplacement';
import type { TaskStore } from '../tasks/taskStore';

/** The app's document replacement: the keeper's, with model work stopped once the data is gone. */
export function replaceStoredFor(keeper: DocumentKeeper, tasks: TaskStore): ReplaceStored {
  return (clear, options) =>
    keeper.replaceStored(async () => {
      const fresh = await clear();
      // Model work on the old document must not write its results into the new one.
      tasks.abortAll();
      return fresh;
    }, options);
}
