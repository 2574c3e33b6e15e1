import { describe, expect, it } from 'vitest';
import { defaultAppData } from '../document/defaults';
import { dialog, report } from '../document/testFixtures';
import type { SelfMapItem } from '../document/types';
import { de } from '../i18n/de';
import { en } from '../i18n/en';
import { categoryCounts, deleteQuote, provenanceOf, visibleGroups } from './view';

const AT = '2026-03-01T10:00:00.000Z';
const item = (id: string, overrides: Partial<SelfMapItem> = {}): SelfMapItem => ({
  id,
  category: 'fear',
  text: id,
  userEdited: false,
  createdAt: AT,
  updatedAt: AT,
  ...overrides,
});

describe('Self Map view', () => {
  const items = [item('a', { category: 'next_step' }), item('b'), item('c', { category: 'desire' }), item('d')];

  it('counts and groups in category order, items in list order', () => {
    expect(categoryCounts(items)).toEqual([
      { category: 'desire', count: 1 },
      { category: 'fear', count: 2 },
      { category: 'next_step', count: 1 },
    ]);
    expect(visibleGroups(items, 'all').map((group) => [group.category, group.items.map((entry) => entry.id)])).toEqual([
      ['desire', ['c']],
      ['fear', ['b', 'd']],
      ['next_step', ['a']],
    ]);
    expect(visibleGroups(items, 'fear')).toHaveLength(1);
    expect(visibleGroups(items, 'value')).toEqual([]);
  });

  it.each([
    ['a known session, in the current language', item('x', { sourceSessionId: 'desires' }), de, { kind: 'session', sessionId: 'desires', title: de.sessions.definitions.desires.title }],
    ['an unknown session', item('x', { sourceSessionId: 'gone', userEdited: true }), en, { kind: 'none' }],
    ['a report of an existing dialog', item('x', { sourceReportId: 'report_1' }), en, { kind: 'report', reportId: 'report_1', title: 'Chat' }],
    ['a report whose dialog is gone', item('x', { sourceReportId: 'report_2' }), en, { kind: 'report', reportId: 'report_2', title: 'Own title' }],
    ['a deleted report', item('x', { sourceReportId: 'report_9' }), en, { kind: 'deletedReport' }],
    ['written by the user', item('x', { userEdited: true }), en, { kind: 'own' }],
    ['an unedited item without source', item('x'), en, { kind: 'none' }],
  ])('provenance: %s', (_name, candidate, texts, expected) => {
    const data = {
      ...defaultAppData(new Date(AT), 'en'),
      dialogs: [dialog()],
      dialogReports: [report(), report({ id: 'report_2', dialogImportId: 'dialog_gone', title: 'Own title' })],
    };
    expect(provenanceOf(candidate, data, texts)).toEqual(expected);
  });

  it('quotes the first 80 characters of a long text', () => {
    expect(deleteQuote('q'.repeat(80))).toBe('q'.repeat(80));
    expect(deleteQuote('q'.repeat(200))).toBe(`${'q'.repeat(80)}…`);
  });
});
