import { useDocumentKeeper, useDocumentState } from '../document/useDocument';
import { Shell } from './Shell';
import type { Mode } from './Sidebar';

/** The page's one keeper, created when the shell mounts, drawn by the shell. */
export function App({ mode }: { mode: Mode }) {
  const keeper = useDocumentKeeper();
  const state = useDocumentState(keeper);
  return <Shell state={state} setData={keeper.setData} mode={mode} />;
}
