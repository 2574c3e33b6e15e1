// Count wordings for German and Russian. The platform's plural rules give
// exactly the rule the texts are written for on whole counts (checked over
// 0–200 in the tests); a fractional count never reaches a text, but would get
// the "other"/"many" wording.

const germanRules = new Intl.PluralRules('de-DE');
const russianRules = new Intl.PluralRules('ru-RU');

/** German: the count, a blank, and the one form exactly for 1, else the other form. */
export function countLabel(count: number, one: string, other: string): string {
  return `${count} ${germanRules.select(count) === 'one' ? one : other}`;
}

/**
 * Russian: one for 1, 21, 101…; few for 2–4, 22–24…; many for 0, 5–20,
 * 25–30, 111–114…
 */
export function russianPluralForm(count: number, one: string, few: string, many: string): string {
  switch (russianRules.select(count)) {
    case 'one':
      return one;
    case 'few':
      return few;
    default:
      return many;
  }
}

/** Russian: the count, a blank, and its plural form. */
export function countLabelRu(count: number, one: string, few: string, many: string): string {
  return `${count} ${russianPluralForm(count, one, few, many)}`;
}
