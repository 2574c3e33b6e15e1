import { describe, expect, it } from 'vitest';
import { de } from './de';
import { en } from './en';
import { LANGUAGES, textsFor, type TextTable } from './languages';
import { ru } from './ru';

/** Every leaf of a table as "path: kind", lists with their length. */
function shape(node: unknown, path = ''): string[] {
  if (typeof node === 'string') return [`${path}: text`];
  if (typeof node === 'function') return [`${path}: template`];
  if (Array.isArray(node)) {
    const items = node as unknown[];
    if (items.every((item) => typeof item === 'string')) return [`${path}: list of ${items.length}`];
    return items.flatMap((item, index) => shape(item, `${path}#${index + 1}`));
  }
  return Object.entries(node as Record<string, unknown>).flatMap(([key, value]) =>
    shape(value, path === '' ? key : `${path}.${key}`),
  );
}

// Every parameter name that a template of any table takes.
const sampleParams = {
  count: 3, days: 7, characters: 'CS', folder: 'FD', messages: 12, participants: 2, part: 2, total: 5, done: 4, number: 17, percent: 40,
  mine: 80, theirs: 120, message: 'M', level: 'L', ritual: 'R', date: 'D', title: 'T', text: 'X',
  list: 'LI', parser: 'P', letter: 'A', time: 'TM', note: 'N', tag: 'TG', model: 'MD', error: 'E', excerpt: 'EX', megabytes: 25,
  format: 'F', order: 'O', line: 'LN', samples: 'S', counts: 'C', chats: 'CH', weeks: 'W', first: 'FI', last: 'LA', week: 'WK',
  weekday: 'WD', hour: 'H', conversations: 'CV', from: 'FR', to: 'TO',
  version: 'V', size: 'SZ', quantization: 'Q', memory: 'MM', tokens: 8192, lines: 'LS', notes: 5, items: 21, dialogs: 2,
};

function leaves(node: unknown): unknown[] {
  if (typeof node === 'string' || typeof node === 'function') return [node];
  if (Array.isArray(node)) return (node as unknown[]).flatMap(leaves);
  return Object.values(node as Record<string, unknown>).flatMap(leaves);
}

function allTexts(table: TextTable): string[] {
  return leaves(table).map((leaf) =>
    typeof leaf === 'function' ? (leaf as (p: typeof sampleParams) => string)(sampleParams) : String(leaf),
  );
}

describe('text tables', () => {
  it('have the same keys, order and kinds in all three languages, 524 leaves each', () => {
    const english = shape(en);
    expect(english).toHaveLength(524);
    expect(shape(ru)).toEqual(english);
    expect(shape(de)).toEqual(english);
    const groupSizes = Object.fromEntries(
      Object.keys(en).map((group) => [group, english.filter((e) => e.split(/[.:#]/)[0] === group).length]),
    );
    expect(groupSizes).toMatchObject({ app: 4, recovery: 28, nav: 14, common: 7, home: 17, sessions: 69, selfMap: 15, dialogs: 53,
      report: 21, insights: 76, exportView: 13, markdown: 16, settings: 37, steps: 9, snapshots: 23, modelStatus: 9, health: 14, crisis: 12, engine: 3,
      mock: 7, heuristic: 23 });
    expect(english).toEqual(expect.arrayContaining([
      'home.principles: list of 6', 'sessions.savedNotes: template', 'crisis.resources#3.note: text',
    ]));
  });

  it.each(LANGUAGES)('fill every template completely (%s)', (language) => {
    for (const text of allTexts(textsFor(language))) {
      expect(text).not.toMatch(/undefined|NaN|\{|\}|\$/);
    }
  });

  it('use each language’s quotation marks and keep the product names', () => {
    const quotes = { en: /[«»„]/, ru: /[“”„]/, de: /[«»]/ };
    for (const language of LANGUAGES) {
      for (const text of allTexts(textsFor(language))) {
        expect(text).not.toMatch(quotes[language]);
        expect(text).not.toContain('"');
      }
      const table = textsFor(language);
      expect([table.nav.selfmap.label, table.nav.dialogs.label]).toEqual(['Self Map', 'Dialog Mirror']);
    }
  });

  it('look a table up by code, English for a code without a table', () => {
    expect(textsFor('ru')).toBe(ru);
    expect(textsFor('de').locale).toBe('de-DE');
    expect(textsFor('fr')).toBe(en);
    expect(textsFor('').languageName).toBe('English');
  });

  it('give the crisis card three resources with the same contacts in every language', () => {
    const contacts = LANGUAGES.map((language) => textsFor(language).crisis.resources.map((r) => r.contact));
    expect(contacts[0]).toEqual(['112', '0800 111 0 111 · 0800 111 0 222', 'findahelpline.com']);
    expect(contacts[1]).toEqual(contacts[0]);
    expect(contacts[2]).toEqual(contacts[0]);
    for (const language of LANGUAGES) {
      const [, telephone, directory] = textsFor(language).crisis.resources;
      expect(telephone?.note).toMatch(/ online\.telefonseelsorge\.de\.$/);
      expect(directory?.note).toBe('');
    }
  });

  it('keep the three lines of the paste example', () => {
    for (const language of LANGUAGES) {
      expect(textsFor(language).dialogs.pastePlaceholder.split('\n')).toHaveLength(3);
    }
    expect(ru.dialogs.pastePlaceholder).toBe(
      'Например:\nАлиса: Вчера мне казалось, что ты где-то далеко.\nБорис: Я не это имел в виду. Я был перегружен.',
    );
  });
});
