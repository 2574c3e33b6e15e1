// The long lists' test document, and checks that run inside the page, in
// Chromium and in the desktop window alike: plain function bodies, as
// WebDriver's execute takes them (arguments in `arguments`).
import { mapOf } from '../bench/typing/typingDocument';
import { SELF_MAP_CATEGORIES, type AppData, type SelfMapItem } from '../document/types';

/** 2,000 items; the first two groups (desire, fear) hold 12 each, so a walk crosses from one group into the next. */
export function mapWithShortGroups(language: 'en' | 'de'): AppData {
  const data = mapOf(2000);
  const items = data.selfMap.items.map((item, index): SelfMapItem => ({
    ...item,
    category: index < 12 ? 'desire' : index < 24 ? 'fear' : (SELF_MAP_CATEGORIES[2 + (index % 8)] ?? 'pattern'),
  }));
  return { ...data, settings: { ...data.settings, language }, selfMap: { ...data.selfMap, items } };
}

/** The item ids in the order the page shows them: group after group, list order within. */
export function selfMapOrder(data: AppData): string[] {
  return SELF_MAP_CATEGORIES.flatMap((category) => data.selfMap.items.filter((item) => item.category === category).map((item) => item.id));
}

/** The drawn cards under a selector, in document order: their id attribute and top on screen. */
export const drawnCards = `
  const [selector, idAttribute] = arguments;
  return [...document.querySelectorAll(selector)].map((card) => [card.getAttribute(idAttribute), card.getBoundingClientRect().top]);
`;

/** The card holding focus (its id attribute), and whether the focused control is inside the window. */
export const focusPlace = `
  const [selector, idAttribute] = arguments;
  const focused = document.activeElement;
  const card = focused?.closest(selector);
  const rect = focused?.getBoundingClientRect();
  return {
    card: card?.getAttribute(idAttribute) ?? null,
    control: focused?.tagName.toLowerCase() ?? null,
    inView: rect !== undefined && rect.bottom > 0 && rect.top < innerHeight,
    connected: focused?.isConnected ?? false,
  };
`;

export interface FocusPlace {
  readonly card: string | null;
  readonly control: string | null;
  readonly inView: boolean;
  readonly connected: boolean;
}

/** Whether tops (in document order) never go up: the order on screen is the document's order. */
export function inScreenOrder(cards: readonly (readonly [string | null, number])[]): boolean {
  return cards.every(([, top], index) => index === 0 || top >= (cards[index - 1]?.[1] ?? top));
}

/** The order of ids a Tab walk meets, each id once, in the order first met. */
export function distinctInOrder(ids: readonly (string | null)[]): string[] {
  const seen: string[] = [];
  for (const id of ids) if (id !== null && seen.at(-1) !== id) seen.push(id);
  return seen;
}
