// Finds the entries of several lexicons in a text in one pass. Entries are
// stored in a tree of characters; the pass walks the tree from every place
// where a word may begin. One pattern of all entries with a look-behind, the
// obvious alternative, runs many times slower in JavaScriptCore.
//
// The rules are those of an entry's pattern with the flags `i` and `u`: an
// entry counts only where no letter stands directly before it and none
// directly after it, "stem*" is the stem followed by any letters, and letter
// case does not matter. What counts as a letter, and which characters are the
// same letter in another case, the engine's own regular expressions decide,
// once for each character the texts hold, so the scanner finds exactly what
// such a pattern finds.

/** Bit i is set when lexicon i has an entry in the text. */
export type LexiconHits = number;

/** Tells which lexicons have an entry in a text; `wanted` (a mask) may stop the pass early. */
export type LexiconScanner = (text: string, wanted?: LexiconHits) => LexiconHits;

const LETTER = /\p{L}/iu;
const APOSTROPHE = 0x27;
const LEFT_SINGLE_QUOTE = 0x2018;
const RIGHT_SINGLE_QUOTE = 0x2019;
/** A scanner can tell apart this many lexicons in its answer. */
const MAX_LEXICONS = 31;

/** Whether each code unit of the basic plane is a letter: 0 not known yet, 1 no, 2 yes. */
const basicLetters = new Uint8Array(0x10000);
const astralLetters = new Map<number, boolean>();

function isLetter(codePoint: number): boolean {
  if (codePoint < 0x10000) {
    let known = basicLetters[codePoint];
    if (known === 0) {
      known = LETTER.test(String.fromCharCode(codePoint)) ? 2 : 1;
      basicLetters[codePoint] = known;
    }
    return known === 2;
  }
  let letter = astralLetters.get(codePoint);
  if (letter === undefined) {
    letter = LETTER.test(String.fromCodePoint(codePoint));
    astralLetters.set(codePoint, letter);
  }
  return letter;
}

/** The code point that starts at `index` (a lone surrogate stands for itself). */
function codePointAt(text: string, index: number): number {
  const unit = text.charCodeAt(index);
  if (unit >= 0xd800 && unit <= 0xdbff && index + 1 < text.length) {
    const low = text.charCodeAt(index + 1);
    if (low >= 0xdc00 && low <= 0xdfff) return (unit - 0xd800) * 0x400 + (low - 0xdc00) + 0x10000;
  }
  return unit;
}

/** The characters that carry a meaning in a pattern, escaped to stand for themselves. */
const PATTERN_SYNTAX = /[.*+?^${}()|[\]\\]/g;

function literalPattern(codePoint: number): string {
  return String.fromCodePoint(codePoint).replace(PATTERN_SYNTAX, '\\$&');
}

/** The code points of a text, as a pattern with the flag `u` reads it. */
function codePoints(text: string): number[] {
  const points: number[] = [];
  for (const character of text) points.push(character.codePointAt(0) ?? 0);
  return points;
}

/** The code points a character turns into in lower, upper and both cases, where that is one code point. */
function caseVariants(codePoint: number): number[] {
  const character = String.fromCodePoint(codePoint);
  const variants = [character, character.toLowerCase(), character.toUpperCase(), character.toUpperCase().toLowerCase()];
  return variants.map(codePoints).filter((points) => points.length === 1).map(([point]) => point ?? 0);
}

/**
 * The characters of the entries, grouped by what a case-insensitive pattern
 * takes as the same character. Any character of a text belongs to at most one
 * group, found once and remembered. Only the pattern of a group decides who
 * belongs to it; the case variants are where it looks first.
 */
class CharacterGroups {
  private readonly patterns: RegExp[] = [];
  /** The group of each character of the entries. */
  private readonly members = new Map<number, number>();
  private readonly any: RegExp;
  /** Groups of the basic plane's code units: -2 not known yet, -1 none. */
  private readonly basic = new Int16Array(0x10000).fill(-2);
  private readonly astral = new Map<number, number>();

  constructor(entryCharacters: Iterable<number>) {
    for (const codePoint of new Set(entryCharacters)) {
      let group = this.amongVariants(codePoint);
      if (group < 0) {
        group = this.patterns.length;
        this.patterns.push(new RegExp(`^${literalPattern(codePoint)}$`, 'iu'));
      }
      this.members.set(codePoint, group);
    }
    const alternatives = this.patterns.map((pattern) => pattern.source.slice(1, -1));
    this.any = new RegExp(`^(?:${alternatives.join('|') || '(?!)'})$`, 'iu');
  }

  /** The group of a character; -1 when no entry holds it in any case. */
  groupOf(codePoint: number): number {
    if (codePoint < 0x10000) {
      let group = this.basic[codePoint] ?? -1;
      if (group === -2) {
        group = this.find(codePoint);
        this.basic[codePoint] = group;
      }
      return group;
    }
    let group = this.astral.get(codePoint);
    if (group === undefined) {
      group = this.find(codePoint);
      this.astral.set(codePoint, group);
    }
    return group;
  }

  private amongVariants(codePoint: number): number {
    const character = String.fromCodePoint(codePoint);
    for (const variant of caseVariants(codePoint)) {
      const group = this.members.get(variant);
      if (group !== undefined && this.patterns[group]?.test(character) === true) return group;
    }
    return -1;
  }

  private find(codePoint: number): number {
    const character = String.fromCodePoint(codePoint);
    if (!this.any.test(character)) return -1;
    const group = this.amongVariants(codePoint);
    return group >= 0 ? group : this.patterns.findIndex((pattern) => pattern.test(character));
  }
}

/** A place in the tree of entries: the entries ending here, as lexicon masks. */
interface Node {
  readonly next: (Node | undefined)[];
  /** Entries that end here and need no letter after them. */
  whole: LexiconHits;
  /** Stems that end here: any letters may follow. */
  stem: LexiconHits;
}

function newNode(): Node {
  return { next: [], whole: 0, stem: 0 };
}

/** Curly single quotes count as the apostrophe, as many keyboards write them for it. */
function asTyped(codePoint: number): number {
  return codePoint === LEFT_SINGLE_QUOTE || codePoint === RIGHT_SINGLE_QUOTE ? APOSTROPHE : codePoint;
}

/**
 * A scanner for the given lexicons (at most 31): bit i of its answer says
 * whether lexicon i has an entry in the text.
 */
export function makeLexiconScanner(lexicons: readonly (readonly string[])[]): LexiconScanner {
  if (lexicons.length > MAX_LEXICONS) throw new RangeError(`A scanner reads at most ${String(MAX_LEXICONS)} lexicons.`);
  const characters = (entry: string) => codePoints(entry.endsWith('*') ? entry.slice(0, -1) : entry);
  const groups = new CharacterGroups(lexicons.flatMap((entries) => entries.flatMap(characters)));
  const root = newNode();
  lexicons.forEach((entries, lexicon) => {
    for (const entry of entries) {
      let node = root;
      for (const codePoint of characters(entry)) node = node.next[groups.groupOf(codePoint)] ??= newNode();
      if (entry.endsWith('*')) node.stem |= 1 << lexicon;
      else node.whole |= 1 << lexicon;
    }
  });
  const all = lexicons.reduce((mask, _, lexicon) => mask | (1 << lexicon), 0);

  /** The lexicons with an entry that starts at `start`. */
  const entriesFrom = (text: string, start: number): LexiconHits => {
    let hits = 0;
    let node: Node | undefined = root;
    let index = start;
    while (node !== undefined) {
      hits |= node.stem;
      const codePoint = index < text.length ? codePointAt(text, index) : -1;
      if (node.whole !== 0 && (codePoint === -1 || !isLetter(codePoint))) hits |= node.whole;
      if (codePoint === -1) break;
      const group = groups.groupOf(asTyped(codePoint));
      node = group < 0 ? undefined : node.next[group];
      index += codePoint > 0xffff ? 2 : 1;
    }
    return hits;
  };

  return (text, wanted = all) => {
    let hits = 0;
    let afterLetter = false;
    for (let index = 0; ; ) {
      // An entry may start only where no letter stands before it.
      if (!afterLetter) {
        hits |= entriesFrom(text, index) & wanted;
        if (hits === wanted) break;
      }
      if (index >= text.length) break;
      const codePoint = codePointAt(text, index);
      afterLetter = isLetter(codePoint);
      index += codePoint > 0xffff ? 2 : 1;
    }
    return hits;
  };
}
