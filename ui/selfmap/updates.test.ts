import { describe, expect, it } from 'vitest';
import { defaultAppData } from '../document/defaults';
import { FIXED_NOW, checkUpdate, type UpdateCase } from '../document/testFixtures';
import type { AppData, SelfMapItem } from '../document/types';
import { replaceSelfMapItems } from '../domain/selfMap';
import { addSelfMapItem, deleteSelfMapItem, updateSelfMapItem } from './updates';

const AT = FIXED_NOW.toISOString();
const EARLIER = '2026-02-01T00:00:00.000Z';
const item = (id: string, parts: Partial<SelfMapItem> = {}): SelfMapItem => ({
  id, category: 'fear', text: 'Fear of asking', userEdited: false, sourceSessionId: 'fears', createdAt: EARLIER, updatedAt: EARLIER, ...parts,
});
const mapOf = (...items: SelfMapItem[]): AppData => ({ ...defaultAppData(new Date(EARLIER), 'en'), selfMap: { items, updatedAt: EARLIER } });
const anySelfId = expect.stringMatching(/^self_[0-9a-f-]{36}$/) as unknown;

const two = mapOf(item('self_2'), item('self_1', { confidence: 'high' }));

describe('Self Map updates', () => {
  it.each<UpdateCase>([
    [
      'adds an item the user wrote, trimmed, in front, even when it repeats one',
      two,
      (data) => addSelfMapItem(data, { category: 'fear', text: ' Fear of asking ' }, FIXED_NOW),
      {
        selfMap: {
          items: [
            { id: anySelfId, category: 'fear', text: 'Fear of asking', confidence: 'medium', userEdited: true, createdAt: AT, updatedAt: AT } as never,
            ...two.selfMap.items,
          ],
          updatedAt: AT,
        },
      },
    ],
    ['adds nothing for a text of only white space', two, (data) => addSelfMapItem(data, { category: 'fear', text: '  ' }, FIXED_NOW), 'unchanged'],
    [
      'stores an edited text as typed and marks the item as edited by the user',
      two,
      (data) => updateSelfMapItem(data, 'self_1', { text: 'Fear of asking ' }, FIXED_NOW),
      { selfMap: { items: [item('self_2'), item('self_1', { confidence: 'high', text: 'Fear of asking ', userEdited: true, updatedAt: AT })], updatedAt: AT } },
    ],
    [
      'changes category and confidence, keeping the source and creation time',
      two,
      (data) => updateSelfMapItem(data, 'self_2', { category: 'pattern', confidence: 'low' }, FIXED_NOW),
      { selfMap: { items: [item('self_2', { category: 'pattern', confidence: 'low', userEdited: true, updatedAt: AT }), two.selfMap.items[1] as SelfMapItem], updatedAt: AT } },
    ],
    [
      'can empty an item’s text',
      two,
      (data) => updateSelfMapItem(data, 'self_2', { text: '' }, FIXED_NOW),
      { selfMap: { items: [item('self_2', { text: '', userEdited: true, updatedAt: AT }), two.selfMap.items[1] as SelfMapItem], updatedAt: AT } },
    ],
    ['changes nothing when the edit holds the values the item has', two, (data) => updateSelfMapItem(data, 'self_1', { category: 'fear', confidence: 'high' }, FIXED_NOW), 'unchanged'],
    ['changes nothing for an unknown item', two, (data) => updateSelfMapItem(data, 'self_9', { text: 'x' }, FIXED_NOW), 'unchanged'],
    ['deletes one item', two, (data) => deleteSelfMapItem(data, 'self_2', FIXED_NOW), { selfMap: { items: [two.selfMap.items[1] as SelfMapItem], updatedAt: AT } }],
    ['deletes nothing for an unknown item', two, (data) => deleteSelfMapItem(data, 'self_9', FIXED_NOW), 'unchanged'],
    ['replaces the list, as a merge does', two, (data) => replaceSelfMapItems(data, [item('self_1')], FIXED_NOW), { selfMap: { items: [item('self_1')], updatedAt: AT } }],
    [
      'renews the time even when the list stays, as adding a suggestion already on the map does',
      two,
      (data) => replaceSelfMapItems(data, data.selfMap.items, FIXED_NOW),
      { selfMap: { items: two.selfMap.items, updatedAt: AT } },
    ],
    ['changes nothing when the list and the time are the same', two, (data) => replaceSelfMapItems(data, data.selfMap.items, new Date(EARLIER)), 'unchanged'],
  ])('%s', checkUpdate);
});
