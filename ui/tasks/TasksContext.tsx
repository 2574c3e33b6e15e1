import { createContext, useCallback, useContext, useSyncExternalStore, type ReactNode } from 'react';
import type { TaskState, TaskStore } from './taskStore';

const TasksContext = createContext<TaskStore | undefined>(undefined);

export function TasksProvider({ store, children }: { store: TaskStore; children: ReactNode }) {
  return <TasksContext.Provider value={store}>{children}</TasksContext.Provider>;
}

/** The page's task store; every screen is drawn inside a TasksProvider. */
export function useTasks(): TaskStore {
  const store = useContext(TasksContext);
  if (!store) throw new Error('useTasks() needs a TasksProvider above it.');
  return store;
}

/** The state of the task under `key`; the component renders again when it changes. */
export function useTask<Progress = unknown, Result = unknown>(key: string): TaskState<Progress, Result> | undefined {
  const store = useTasks();
  const subscribe = useCallback((listener: () => void) => store.subscribe(key, listener), [store, key]);
  return useSyncExternalStore(subscribe, () => store.get<Progress, Result>(key));
}
