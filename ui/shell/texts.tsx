import { createContext, useContext, type ReactNode } from 'react';
import { en } from '../i18n/en';
import type { TextTable } from '../i18n/languages';

// The text table of the current language for everything inside the frame;
// where nothing provides one, the English table serves.
const TextsContext = createContext<TextTable>(en);

export function TextsProvider({ texts, children }: { texts: TextTable; children: ReactNode }) {
  return <TextsContext value={texts}>{children}</TextsContext>;
}

export function useTexts(): TextTable {
  return useContext(TextsContext);
}
