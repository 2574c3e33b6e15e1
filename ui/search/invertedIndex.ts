// A small inverted index over folded words: for each word, the numbers of the
// texts holding it. Numbers only grow, so each list stays sorted; a removed
// text is marked dead and skipped until the owner builds a fresh index. A
// large set of texts can be read elsewhere (a worker) and handed in frozen;
// texts added one by one keep growing lists beside it.

import { WordFolder, wordsOf } from './fold';
import { addPosting, eachFrozenDoc, frozenWordRange, type FrozenPostings, type GrowingPostings } from './postings';
import type { SearchQuery } from './query';
import { SEARCH_KINDS, type SearchKind } from './sources';

/** Phrases are checked against at most this many candidate texts, newest first. */
export const MAX_PHRASE_CHECKS = 5000;

/** The best texts of one kind, and how many matched in all. */
export interface KindHits {
  readonly total: number;
  /** Text numbers, best first: more terms matched, then newer. */
  readonly docs: readonly number[];
}

export type Hits = Readonly<Record<SearchKind, KindHits>>;

/** Where a text came from: the owner's record and the part of it. */
export interface DocOwner {
  readonly owner: number;
  readonly slot: number;
  readonly kind: SearchKind;
}

function grown<T extends Uint8Array | Int32Array | Float64Array>(array: T, needed: number, make: (size: number) => T): T {
  if (needed <= array.length) return array;
  const next = make(Math.max(needed, array.length * 2));
  next.set(array);
  return next;
}

export class InvertedIndex {
  /** Per text: its kind's place in `SEARCH_KINDS` plus one; 0 once removed. */
  private kinds = new Uint8Array(1024);
  private owners = new Int32Array(1024);
  private slots = new Int32Array(1024);
  private times = new Float64Array(1024);
  private count = 0;
  private deadCount = 0;
  private readonly postings = new Map<string, GrowingPostings>();
  /** Postings of texts read elsewhere, handed in at once. */
  private frozen: FrozenPostings | undefined;
  /** Words by their first two characters, for prefix look-ups. */
  private readonly byStart = new Map<string, string[]>();
  /** Scratch space for one query, kept between queries. */
  private masks = new Uint16Array(0);
  private readonly folder = new WordFolder();

  constructor(private readonly textOf: (doc: number) => string) {}

  get size(): number {
    return this.count - this.deadCount;
  }

  get dead(): number {
    return this.deadCount;
  }

  /** Adds a text; answers its number. */
  add(kind: SearchKind, owner: number, slot: number, time: number, text: string): number {
    const doc = this.register(kind, owner, slot, time);
    // Each word once per text: a list that already ends with this text is left alone.
    this.folder.eachWord(text, (word) => {
      if (word === '' || !addPosting(this.postings, word, doc)) return;
      const start = word.slice(0, 2);
      const bucket = this.byStart.get(start);
      if (bucket === undefined) this.byStart.set(start, [word]);
      else bucket.push(word);
    });
    return doc;
  }

  /** Numbers a text whose words are read elsewhere and handed in with `adopt`. */
  register(kind: SearchKind, owner: number, slot: number, time: number): number {
    const doc = this.count;
    this.count += 1;
    this.kinds = grown(this.kinds, this.count, (size) => new Uint8Array(size));
    this.owners = grown(this.owners, this.count, (size) => new Int32Array(size));
    this.slots = grown(this.slots, this.count, (size) => new Int32Array(size));
    this.times = grown(this.times, this.count, (size) => new Float64Array(size));
    this.kinds[doc] = SEARCH_KINDS.indexOf(kind) + 1;
    this.owners[doc] = owner;
    this.slots[doc] = slot;
    this.times[doc] = time;
    return doc;
  }

  /** Takes in the postings of registered texts, read elsewhere; only once per index. */
  adopt(frozen: FrozenPostings): void {
    if (this.frozen !== undefined) throw new Error('the index already holds frozen postings');
    this.frozen = frozen;
  }

  /** Where the trimming of lists stands between slices. */
  private trimming: Iterator<[string, GrowingPostings]> | undefined;

  /**
   * Gives back the room lists keep for growing, once a large build is done,
   * and the spellings remembered while folding: a little at a time, until
   * `pastDeadline` says stop. Answers true when done.
   */
  compact(pastDeadline: () => boolean = () => false): boolean {
    if (this.trimming === undefined) {
      this.folder.clear();
      const trim = <T extends Uint8Array | Int32Array | Float64Array>(array: T): T => array.slice(0, Math.max(this.count, 16)) as T;
      this.kinds = trim(this.kinds);
      this.owners = trim(this.owners);
      this.slots = trim(this.slots);
      this.times = trim(this.times);
      this.trimming = this.postings.entries();
    }
    for (let step = 1; ; step += 1) {
      const next = this.trimming.next();
      if (next.done === true) {
        this.trimming = undefined;
        return true;
      }
      const [word, list] = next.value;
      if (typeof list !== 'number') this.postings.set(word, list.slice());
      if ((step & 255) === 0 && pastDeadline()) return false;
    }
  }

  remove(doc: number): void {
    if (doc < 0 || doc >= this.count || this.kinds[doc] === 0) return;
    this.kinds[doc] = 0;
    this.deadCount += 1;
  }

  ownerOf(doc: number): DocOwner | undefined {
    const kind = SEARCH_KINDS[(this.kinds[doc] ?? 0) - 1];
    if (doc >= this.count || kind === undefined) return undefined;
    return { owner: this.owners[doc] ?? -1, slot: this.slots[doc] ?? 0, kind };
  }

  /** Every indexed word that starts with `prefix` (at least two characters). */
  wordsStartingWith(prefix: string): string[] {
    const bucket = this.byStart.get(prefix.slice(0, 2)) ?? [];
    return prefix.length === 2 ? bucket : bucket.filter((word) => word.startsWith(prefix));
  }

  /** Calls `visit` for every text holding a word that starts with `prefix`. */
  private eachDocWithPrefix(prefix: string, visit: (doc: number) => void): void {
    if (this.frozen !== undefined) eachFrozenDoc(this.frozen, prefix, visit);
    for (const word of this.wordsStartingWith(prefix)) {
      const list = this.postings.get(word);
      if (typeof list === 'number') visit(list);
      else if (list !== undefined) for (const doc of list) visit(doc);
    }
  }

  /**
   * The texts matching any term of the query, `limit` per kind, ranked by the
   * number of terms they match, then by time, newest first.
   */
  search(query: Extract<SearchQuery, { kind: 'terms' }>, limit: number): Hits {
    // At most eight terms (see MAX_QUERY_TERMS): one bit each in a 16-bit mask.
    if (this.masks.length < this.count) this.masks = new Uint16Array(Math.max(this.count, this.masks.length * 2));
    const masks = this.masks;
    const touched: number[] = [];
    const mark = (doc: number, bit: number) => {
      if (this.kinds[doc] === 0) return;
      if (masks[doc] === 0) touched.push(doc);
      masks[doc] = (masks[doc] ?? 0) | bit;
    };
    query.words.forEach((word, term) => {
      this.markFrozen(word, 1 << term, touched);
      for (const grown of this.wordsStartingWith(word)) {
        const list = this.postings.get(grown);
        if (typeof list === 'number') mark(list, 1 << term);
        else if (list !== undefined) for (const doc of list) mark(doc, 1 << term);
      }
    });
    query.phrases.forEach((phrase, index) => {
      const bit = 1 << (query.words.length + index);
      for (const doc of this.phraseMatches(phrase)) mark(doc, bit);
    });
    const hits = this.rank(touched, limit);
    for (const doc of touched) masks[doc] = 0;
    return hits;
  }

  /**
   * Marks the frozen texts holding a word that starts with `prefix`: the
   * runs of one word after another lie side by side, read in one loop (a
   * two-letter prefix touches much of a large document).
   */
  private markFrozen(prefix: string, bit: number, touched: number[]): void {
    if (this.frozen === undefined) return;
    const { starts, docs } = this.frozen;
    const [first, end] = frozenWordRange(this.frozen, prefix);
    const { kinds, masks } = this;
    for (let at = starts[first] ?? 0, last = starts[end] ?? 0; at < last; at += 1) {
      const doc = docs[at] ?? 0;
      if (kinds[doc] === 0) continue;
      const mask = masks[doc] ?? 0;
      if (mask === 0) touched.push(doc);
      masks[doc] = mask | bit;
    }
  }

  /** Texts whose words hold the phrase's words one after another, each as a prefix. */
  private phraseMatches(phrase: readonly string[]): number[] {
    const seen = new Map<number, number>();
    phrase.forEach((word, index) => {
      this.eachDocWithPrefix(word, (doc) => {
        if (this.kinds[doc] !== 0 && (seen.get(doc) ?? 0) === index) seen.set(doc, index + 1);
      });
    });
    const candidates = [...seen].filter(([, found]) => found === phrase.length).map(([doc]) => doc);
    candidates.sort((a, b) => (this.times[b] ?? 0) - (this.times[a] ?? 0) || b - a);
    return candidates.slice(0, MAX_PHRASE_CHECKS).filter((doc) => holdsPhrase(this.textOf(doc), phrase));
  }

  private rank(touched: readonly number[], limit: number): Hits {
    const masks = this.masks;
    const better = (a: number, b: number) =>
      bitCount(masks[a] ?? 0) - bitCount(masks[b] ?? 0) || (this.times[a] ?? 0) - (this.times[b] ?? 0) || a - b;
    const groups = SEARCH_KINDS.map(() => ({ total: 0, best: [] as number[] }));
    for (const doc of touched) {
      const group = groups[(this.kinds[doc] ?? 1) - 1];
      if (group === undefined) continue;
      group.total += 1;
      keepBest(group.best, doc, limit, better);
    }
    return Object.fromEntries(
      SEARCH_KINDS.map((kind, index) => {
        const group = groups[index] ?? { total: 0, best: [] };
        return [kind, { total: group.total, docs: group.best.sort((a, b) => better(b, a)) }];
      }),
    ) as unknown as Hits;
  }
}

/** Whether the folded words of `text` hold `phrase` in order, each a prefix. */
export function holdsPhrase(text: string, phrase: readonly string[]): boolean {
  const words = wordsOf(text);
  for (let start = 0; start + phrase.length <= words.length; start += 1) {
    if (phrase.every((word, offset) => words[start + offset]?.folded.startsWith(word) === true)) return true;
  }
  return false;
}

/** Set bits of each byte: ranking compares many texts' counts of matched terms. */
const BITS_IN_BYTE = Uint8Array.from({ length: 256 }, (_, byte) => {
  let bits = 0;
  for (let rest = byte; rest !== 0; rest &= rest - 1) bits += 1;
  return bits;
});

function bitCount(mask: number): number {
  return (BITS_IN_BYTE[mask & 255] ?? 0) + (BITS_IN_BYTE[(mask >> 8) & 255] ?? 0);
}

/**
 * Keeps the `limit` best numbers in `best` as a min-heap under `better`, so
 * that a query touching many texts never sorts them all.
 */
function keepBest(best: number[], doc: number, limit: number, better: (a: number, b: number) => number): void {
  if (best.length < limit) {
    best.push(doc);
    let child = best.length - 1;
    while (child > 0) {
      const parent = (child - 1) >> 1;
      if (better(best[child] as number, best[parent] as number) >= 0) break;
      [best[child], best[parent]] = [best[parent] as number, best[child] as number];
      child = parent;
    }
    return;
  }
  if (limit === 0 || better(doc, best[0] as number) <= 0) return;
  best[0] = doc;
  let parent = 0;
  for (;;) {
    const left = parent * 2 + 1;
    const right = left + 1;
    let smallest = parent;
    if (left < best.length && better(best[left] as number, best[smallest] as number) < 0) smallest = left;
    if (right < best.length && better(best[right] as number, best[smallest] as number) < 0) smallest = right;
    if (smallest === parent) return;
    [best[parent], best[smallest]] = [best[smallest] as number, best[parent] as number];
    parent = smallest;
  }
}
