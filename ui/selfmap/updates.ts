// Document updates of the Self Map. Every change of the list renews the
// map's `updatedAt`; an update that changes nothing returns the same document.

import { makeId } from '../document/ids';
import type { AppData, Confidence, SelfMapCategory, SelfMapItem } from '../document/types';
import { replaceSelfMapItems } from '../domain/selfMap';

export interface NewSelfMapItem {
  readonly category: SelfMapCategory;
  /** Stored trimmed; a text of only white space adds nothing. */
  readonly text: string;
}

/** Adds an item the user wrote, in front (newest first); duplicates are allowed. */
export function addSelfMapItem(data: AppData, { category, text }: NewSelfMapItem, now: Date): AppData {
  const trimmed = text.trim();
  if (trimmed === '') return data;
  const at = now.toISOString();
  const item: SelfMapItem = {
    id: makeId('self'),
    category,
    text: trimmed,
    confidence: 'medium',
    userEdited: true,
    createdAt: at,
    updatedAt: at,
  };
  return replaceSelfMapItems(data, [item, ...data.selfMap.items], now);
}

export interface SelfMapItemChange {
  /** Stored as typed, not trimmed: the text area writes every keystroke. */
  readonly text?: string;
  readonly category?: SelfMapCategory;
  readonly confidence?: Confidence;
}

/** Applies the user's edit to one item, marking it as edited by the user. */
export function updateSelfMapItem(data: AppData, itemId: string, change: SelfMapItemChange, now: Date): AppData {
  const item = data.selfMap.items.find((candidate) => candidate.id === itemId);
  if (!item) return data;
  const changes = Object.entries(change).filter(([key, value]) => value !== undefined && item[key as keyof SelfMapItem] !== value);
  if (changes.length === 0) return data;
  const edited: SelfMapItem = { ...item, ...Object.fromEntries(changes), userEdited: true, updatedAt: now.toISOString() };
  return replaceSelfMapItems(data, data.selfMap.items.map((candidate) => (candidate === item ? edited : candidate)), now);
}

export function deleteSelfMapItem(data: AppData, itemId: string, now: Date): AppData {
  const items = data.selfMap.items.filter((item) => item.id !== itemId);
  return items.length === data.selfMap.items.length ? data : replaceSelfMapItems(data, items, now);
}
