// The rules that keep the Self Map free of accidental repeats: the duplicate
// key, add-if-new, the duplicate count and the merge. Every function returns
// new values and leaves its input as it was.

import { makeId } from '../document/ids';
import { pickEnum } from '../model/answers';
import {
  CONFIDENCE_LEVELS,
  type AppData,
  type Confidence,
  type SelfMapCategory,
  type SelfMapItem,
  type SelfMapSuggestion,
} from '../document/types';

/** Every run of characters that are neither letters nor numbers: the separators of a text. */
const NON_WORD_RUN = /[^\p{L}\p{N}]+/gu;

/**
 * Lower case (the language-independent default mapping), every run of
 * separators as one blank, no blanks at the ends: "Fear of failure!" and
 * "fear  of FAILURE" both become "fear of failure".
 */
export function normalizeText(text: string): string {
  return text.toLowerCase().replace(NON_WORD_RUN, ' ').trim();
}

type Keyed = { readonly category: SelfMapCategory; readonly text: string };

// Items and suggestions are never changed in place, so a key once computed
// holds for the object's life; a large map is not normalised again on every
// keystroke in one of its cards.
const keysByObject = new WeakMap<Keyed, string>();

/** The category, a vertical bar and the normalised text. */
export function duplicateKey(item: Keyed): string {
  let key = keysByObject.get(item);
  if (key === undefined) {
    key = `${item.category}|${normalizeText(item.text)}`;
    keysByObject.set(item, key);
  }
  return key;
}

export function isOnSelfMap(items: readonly SelfMapItem[], candidate: Keyed): boolean {
  const key = duplicateKey(candidate);
  return items.some((item) => duplicateKey(item) === key);
}

/** An accepted suggestion as a map item; id, confidence, edit mark and times are always set here. */
export function newSelfMapItem(suggestion: SelfMapSuggestion, now: Date = new Date()): SelfMapItem {
  const at = now.toISOString();
  return {
    ...suggestion,
    id: makeId('self'),
    // Stored suggestions come back from untrusted documents; a missing level reads as low.
    confidence: pickEnum(suggestion.confidence, CONFIDENCE_LEVELS, 'low'),
    userEdited: false,
    createdAt: at,
    updatedAt: at,
  };
}

/** The list unchanged when the suggestion is already there, else the new item in front. */
export function addIfNew(
  items: readonly SelfMapItem[],
  suggestion: SelfMapSuggestion,
  now: Date = new Date(),
): readonly SelfMapItem[] {
  return isOnSelfMap(items, suggestion) ? items : [newSelfMapItem(suggestion, now), ...items];
}

/** Every copy beyond the first of each key. */
export function countDuplicates(items: readonly SelfMapItem[]): number {
  return items.length - new Set(items.map(duplicateKey)).size;
}

/** 0, 1, 2 for low, medium, high; a missing level counts as low. */
export function confidenceRank(confidence: Confidence | undefined): number {
  return confidence === undefined ? 0 : CONFIDENCE_LEVELS.indexOf(confidence);
}

/** The older survivor with what a newer copy adds: a higher confidence, a missing source, the edit mark. */
function absorb(survivor: SelfMapItem, later: SelfMapItem): SelfMapItem {
  const merged: SelfMapItem = {
    ...survivor,
    userEdited: survivor.userEdited || later.userEdited,
  };
  const confidence =
    confidenceRank(later.confidence) > confidenceRank(survivor.confidence) ? later.confidence : survivor.confidence;
  const sourceSessionId = survivor.sourceSessionId ?? later.sourceSessionId;
  const sourceReportId = survivor.sourceReportId ?? later.sourceReportId;
  return {
    ...merged,
    ...(confidence === undefined ? {} : { confidence }),
    ...(sourceSessionId === undefined ? {} : { sourceSessionId }),
    ...(sourceReportId === undefined ? {} : { sourceReportId }),
  };
}

/**
 * Orders by creation, oldest first. Timestamps compare as text; an item
 * without one (only a hand-edited backup has such) counts as the oldest.
 * `Array.prototype.sort` is stable, so equal times keep list order.
 */
function byCreation(items: readonly SelfMapItem[]): SelfMapItem[] {
  const createdAt = (item: SelfMapItem): string => (typeof item.createdAt === 'string' ? item.createdAt : '');
  return [...items].sort((a, b) => {
    const left = createdAt(a);
    const right = createdAt(b);
    return left < right ? -1 : left > right ? 1 : 0;
  });
}

export interface MergeResult {
  readonly items: readonly SelfMapItem[];
  readonly removed: number;
}

/**
 * Keeps the oldest copy of each key at its own place in the list, taking the
 * highest confidence, the first source found in creation order and the edit
 * mark of any copy; the newer copies go.
 */
export function mergeDuplicates(items: readonly SelfMapItem[]): MergeResult {
  const survivors = new Map<string, SelfMapItem>();
  for (const item of byCreation(items)) {
    const key = duplicateKey(item);
    const survivor = survivors.get(key);
    survivors.set(key, survivor === undefined ? item : absorb(survivor, item));
  }
  const byId = new Map([...survivors.values()].map((survivor) => [survivor.id, survivor]));
  const merged = items.flatMap((item) => {
    const survivor = byId.get(item.id);
    if (survivor === undefined) return [];
    // Take each survivor once, even if a hand-edited document repeats an id.
    byId.delete(item.id);
    return [survivor];
  });
  return { items: merged, removed: items.length - merged.length };
}

/** Replaces the list of items, for example by the result of a merge or add-if-new. */
export function replaceSelfMapItems(data: AppData, items: readonly SelfMapItem[], now: Date): AppData {
  const updatedAt = now.toISOString();
  if (items === data.selfMap.items && updatedAt === data.selfMap.updatedAt) return data;
  return { ...data, selfMap: { ...data.selfMap, items, updatedAt } };
}

/**
 * Accepts a suggestion of a session reflection or a dialog report: added if
 * new, and the map's time renewed even when it was on the map already.
 */
export function addSuggestion(data: AppData, suggestion: SelfMapSuggestion, now: Date): AppData {
  return replaceSelfMapItems(data, addIfNew(data.selfMap.items, suggestion, now), now);
}
