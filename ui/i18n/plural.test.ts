import { describe, expect, it } from 'vitest';
import { de } from './de';
import { en } from './en';
import { countLabel, countLabelRu, russianPluralForm } from './plural';
import { ru } from './ru';

/** The Russian rule written out on the count's last digits. */
function russianByDigits(count: number): 'one' | 'few' | 'many' {
  const d = count % 10;
  const h = count % 100;
  if (d === 1 && h !== 11) return 'one';
  if (d >= 2 && d <= 4 && (h < 12 || h > 14)) return 'few';
  return 'many';
}

describe('plural rules', () => {
  it('choose the Russian form by the last digits for every count from 0 to 200', () => {
    for (let count = 0; count <= 200; count += 1) {
      expect(russianPluralForm(count, 'one', 'few', 'many'), String(count)).toBe(russianByDigits(count));
    }
  });

  it.each([
    [1, '1 день'], [2, '2 дня'], [5, '5 дней'], [11, '11 дней'], [21, '21 день'], [22, '22 дня'], [112, '112 дней'],
    [0, '0 дней'], [104, '104 дня'], [114, '114 дней'],
  ])('reads %i as %s in Russian', (count, expected) => {
    expect(countLabelRu(count, 'день', 'дня', 'дней')).toBe(expected);
  });

  it.each([
    [0, '0 Tage'], [1, '1 Tag'], [2, '2 Tage'], [21, '21 Tage'],
  ])('reads %i as %s in German', (count, expected) => {
    expect(countLabel(count, 'Tag', 'Tage')).toBe(expected);
  });

  it('word the counted texts of the tables', () => {
    const retention = (days: number) => [en, ru, de].map((t) => t.settings.retentionDays({ days }));
    expect([7, 30, 90].map(retention)).toEqual([
      ['7 days', '7 дней', '7 Tage'], ['30 days', '30 дней', '30 Tage'], ['90 days', '90 дней', '90 Tage'],
    ]);
    expect(de.dialogs.storageRetention({ days: 7 })).toBe('Nachrichten werden nach 7 Tagen entfernt; Berichte behalten kurze Zitate.');
    expect(de.dialogs.storageRetention({ days: 1 })).toContain('nach 1 Tag entfernt');
    expect([1, 3, 12].map((count) => ru.sessions.savedNotes({ count }))).toEqual([
      '1 сохранённая заметка', '3 сохранённые заметки', '12 сохранённых заметок',
    ]);
    expect([0, 1, 2].map((count) => en.report.count({ count }))).toEqual(['0 reports', '1 report', '2 reports']);
    expect([0, 1, 2].map((count) => en.sessions.savedNotes({ count }))).toEqual([
      '0 saved notes', '1 saved note', '2 saved notes',
    ]);
    expect(en.dialogs.redactionKinds.address({ count: 1 })).toBe('1 address');
    expect(ru.dialogs.redactionKinds.iban({ count: 3 })).toBe('3 банковских счёта');
    expect(ru.report.showAll({ count: 21 })).toBe('Показать все 21 отчёт');
    expect(en.selfMap.mergeConfirm({ count: 1 })).toBe('Merge 1 duplicate item? The oldest copy is kept, with the highest confidence.');
    expect(de.selfMap.mergeConfirm({ count: 2 })).toMatch(/^2 doppelte Einträge zusammenführen\?/);
  });

  it('give the duplicate count its own wording for 1 in every language', () => {
    expect([en, ru, de].map((t) => t.selfMap.duplicates({ count: 1 }))).toEqual([
      '1 item appears twice on your map.', 'Один пункт встречается на карте дважды.', '1 Eintrag steht doppelt auf deiner Karte.',
    ]);
    expect(ru.selfMap.duplicates({ count: 21 })).toBe('21 пункт встречается на карте больше одного раза.');
    expect(ru.selfMap.duplicates({ count: 3 })).toBe('3 пункта встречаются на карте больше одного раза.');
    expect(en.selfMap.duplicates({ count: 2 })).toBe('2 items appear more than once on your map.');
  });

  it('put a blank before the percent sign only in German', () => {
    expect(en.heuristic.summary({ messages: 10, percent: 40 })).toContain('about 40% of them');
    expect(ru.heuristic.summary({ messages: 10, percent: 40 })).toContain('примерно 40% из них');
    expect(de.heuristic.summary({ messages: 10, percent: 40 })).toContain('etwa 40 % davon');
    expect(ru.heuristic.summary({ messages: 21, percent: 40 })).toContain('найдено 21 сообщение.');
  });
});
