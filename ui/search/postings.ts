// Which texts hold which folded words. While texts come in, each word keeps
// its own list; once a large set of texts is read, the lists are frozen into
// two flat arrays of numbers under a sorted word list: a fraction of the
// memory, and a prefix is one run of neighbouring words.

import { WordFolder } from './fold';

/** A word's texts while they are collected: one number alone (most words occur once), or the sorted list. */
export type GrowingPostings = number | number[];

/** Postings laid out flat: word `i`'s texts are `docs[starts[i]]` up to `docs[starts[i + 1]]`, ascending. */
export interface FrozenPostings {
  /** In code unit order, as `<` compares strings. */
  readonly words: readonly string[];
  readonly starts: Int32Array;
  readonly docs: Int32Array;
}

/**
 * Adds text `doc` to `word`'s list; answers true when the word is new. Texts
 * come in ascending order, so a list that already ends with `doc` has it.
 */
export function addPosting(postings: Map<string, GrowingPostings>, word: string, doc: number): boolean {
  const list = postings.get(word);
  if (list === undefined) {
    postings.set(word, doc);
    return true;
  }
  if (typeof list === 'number') {
    if (list !== doc) postings.set(word, [list, doc]);
  } else if (list[list.length - 1] !== doc) {
    list.push(doc);
  }
  return false;
}

/** Lays growing lists out flat, words sorted. */
export function freezePostings(postings: ReadonlyMap<string, GrowingPostings>): FrozenPostings {
  const words = [...postings.keys()].sort();
  const starts = new Int32Array(words.length + 1);
  let total = 0;
  words.forEach((word, index) => {
    starts[index] = total;
    const list = postings.get(word);
    total += typeof list === 'number' ? 1 : (list?.length ?? 0);
  });
  starts[words.length] = total;
  const docs = new Int32Array(total);
  words.forEach((word, index) => {
    const list = postings.get(word);
    const at = starts[index] ?? 0;
    if (typeof list === 'number') docs[at] = list;
    else if (list !== undefined) docs.set(list, at);
  });
  return { words, starts, docs };
}

/** The first place in sorted `words` whose word is not below `prefix`. */
function lowerBound(words: readonly string[], prefix: string): number {
  let low = 0;
  let high = words.length;
  while (low < high) {
    const middle = (low + high) >> 1;
    if ((words[middle] ?? '') < prefix) low = middle + 1;
    else high = middle;
  }
  return low;
}

/** The words of frozen postings that start with `prefix`: word numbers from the first up to the second. */
export function frozenWordRange(postings: FrozenPostings, prefix: string): [number, number] {
  const { words } = postings;
  const first = lowerBound(words, prefix);
  let end = first;
  while (end < words.length && (words[end] ?? '').startsWith(prefix)) end += 1;
  return [first, end];
}

/** Calls `visit` with every text of frozen postings holding a word that starts with `prefix`. */
export function eachFrozenDoc(postings: FrozenPostings, prefix: string, visit: (doc: number) => void): void {
  const { starts, docs } = postings;
  const [first, end] = frozenWordRange(postings, prefix);
  for (let at = starts[first] ?? 0, last = starts[end] ?? 0; at < last; at += 1) visit(docs[at] ?? 0);
}

/** Reads texts into postings, then freezes them: the work a build hands to a worker. */
export class PostingsBuilder {
  private readonly postings = new Map<string, GrowingPostings>();
  private readonly folder = new WordFolder();

  /** Adds texts numbered in ascending order, above every number added before. */
  add(docs: ArrayLike<number>, texts: readonly string[]): void {
    texts.forEach((text, index) => {
      const doc = docs[index] ?? 0;
      this.folder.eachWord(text, (word) => {
        if (word !== '') addPosting(this.postings, word, doc);
      });
    });
  }

  finish(): FrozenPostings {
    this.folder.clear();
    const frozen = freezePostings(this.postings);
    this.postings.clear();
    return frozen;
  }
}
