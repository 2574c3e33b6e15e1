import { createContext, useContext, type ReactNode } from 'react';
import type { LiveSearchIndex } from '../../search/liveIndex';

const SearchContext = createContext<LiveSearchIndex | undefined>(undefined);

/** Hands the app's one search index to the frame. */
export function SearchProvider({ index, children }: { index: LiveSearchIndex; children: ReactNode }) {
  return <SearchContext.Provider value={index}>{children}</SearchContext.Provider>;
}

/** The search index, or undefined where none is provided (a page drawn alone in a test). */
export function useSearchIndex(): LiveSearchIndex | undefined {
  return useContext(SearchContext);
}
