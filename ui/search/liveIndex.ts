// The search index of the open document, in memory only. It follows every
// new document by comparing records by identity (updates share the records
// they leave alone), so an edit re-indexes one record, and it builds in
// slices of a few milliseconds so that the page stays responsive while a
// large document is read: where a worker can run, the slices only hand the
// texts to it, and the worker does the folding. A document replaced whole (a
// restore, "Delete everything") gets a fresh index: nothing of the old one is
// kept.

import type { AppData, DialogImport, DialogReport, ParsedMessage, SelfMapItem, SessionEntry } from '../document/types';
import { InvertedIndex, type KindHits } from './invertedIndex';
import type { FrozenPostings } from './postings';
import { startWorkerBuild, type PostingsBuild, type StartBuild } from './postingsBuild';
import type { SearchQuery } from './query';
import { findingsOf, SEARCH_KINDS, timeOf, type Finding, type SearchKind, type SearchSource } from './sources';

/** Work done in one slice before the page gets its turn, in milliseconds. */
export const SLICE_MS = 6;
/** Changes of at most this many texts are indexed at once, within the update. */
const SMALL_CHANGE_PARTS = 256;

/** One search result, with the record it opens. */
export type SearchResult =
  | { readonly kind: 'note' | 'reflection'; readonly doc: number; readonly text: string; readonly entry: SessionEntry }
  | { readonly kind: 'selfmap'; readonly doc: number; readonly text: string; readonly item: SelfMapItem }
  | {
      readonly kind: 'message';
      readonly doc: number;
      readonly text: string;
      readonly dialog: DialogImport;
      readonly message: ParsedMessage;
      /** 1-based place in the dialog. */
      readonly position: number;
    }
  | { readonly kind: 'finding'; readonly doc: number; readonly text: string; readonly report: DialogReport; readonly finding: Finding };

export interface ResultGroup {
  readonly kind: SearchKind;
  readonly total: number;
  readonly results: readonly SearchResult[];
}

export interface SearchAnswer {
  readonly groups: readonly ResultGroup[];
  /** The index has not yet read the whole document. */
  readonly partial: boolean;
}

/** How the last build in slices went: for benchmarks, and nothing else. */
export interface BuildFigures {
  /** From the first slice's scheduling to the end of the last. */
  readonly lastBuildMs: number;
  readonly longestSliceMs: number;
  readonly slices: number;
  /** The words were read in a worker, not in the slices. */
  readonly away: boolean;
}

/** Runs `work` soon, after the page has had its turn. */
export type Yield = (work: () => void) => void;

interface Handle {
  source: SearchSource;
  /** The source's time (a message adds its place in the dialog). */
  time: number;
  readonly owner: number;
  readonly docs: number[];
  cancelled: boolean;
}

/** A build away from the page, and whether all its texts were handed over. */
interface Away {
  readonly build: PostingsBuild;
  finishing: boolean;
}

/** The slice of work that adds a record's texts; answers true when done. */
interface Job {
  readonly handle: Handle;
  next: number;
}

/** A scheduler that yields through a message port: unlike timers, it is not slowed down when nested. */
export function yieldToPage(): Yield {
  if (typeof MessageChannel === 'undefined') return (work) => void setTimeout(work, 0);
  const channel = new MessageChannel();
  const waiting: (() => void)[] = [];
  channel.port1.onmessage = () => {
    waiting.shift()?.();
  };
  return (work) => {
    waiting.push(work);
    channel.port2.postMessage(undefined);
  };
}

export class LiveSearchIndex {
  private index = this.freshIndex();
  private handles: (Handle | undefined)[] = [];
  private entries = new Map<SessionEntry, Handle>();
  private items = new Map<SelfMapItem, Handle>();
  private dialogs = new Map<string, Handle>();
  private reports = new Map<DialogReport, Handle>();
  private jobs: Job[] = [];
  private following: AppData | undefined;
  private sliceScheduled = false;
  private changes = 0;
  private readonly listeners = new Set<() => void>();
  /** A finished build is still giving back room, in slices. */
  private compacting = false;
  /** When the current build in slices began; undefined while none runs. */
  private buildStart: number | undefined;
  private buildFigures: BuildFigures = { lastBuildMs: 0, longestSliceMs: 0, slices: 0, away: false };
  /** The build the slices hand their texts to, while one runs. */
  private away: Away | undefined;

  constructor(
    private readonly yieldNow: Yield = yieldToPage(),
    private readonly now: () => number = () => performance.now(),
    private startBuild: StartBuild = startWorkerBuild,
  ) {}

  /** Counts changes of what a search would find; the view searches again when it moves. */
  get version(): number {
    return this.changes;
  }

  readonly getVersion = (): number => this.changes;

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  /** Whether texts are still waiting to be read. */
  get building(): boolean {
    return this.jobs.length > 0 || this.away !== undefined;
  }

  get figures(): BuildFigures {
    return this.buildFigures;
  }

  /** Texts indexed, and texts removed but still taking room. */
  get counts(): { readonly live: number; readonly dead: number } {
    return { live: this.index.size, dead: this.index.dead };
  }

  /** Takes in a new document: what changed is removed and added again. */
  follow(data: AppData): void {
    const before = this.following;
    this.following = data;
    if (before === data) return;
    const replacedWhole =
      before !== undefined &&
      before.sessionEntries !== data.sessionEntries &&
      before.selfMap !== data.selfMap &&
      before.dialogs !== data.dialogs &&
      before.dialogReports !== data.dialogReports;
    if (replacedWhole) {
      this.reset();
      this.following = data;
    }
    let removedMessages = false;
    if (before === undefined || replacedWhole || before.sessionEntries !== data.sessionEntries) {
      this.syncByIdentity(this.entries, data.sessionEntries, (record) => ({ kind: 'entry', record }));
    }
    if (before === undefined || replacedWhole || before.selfMap.items !== data.selfMap.items) {
      this.syncByIdentity(this.items, data.selfMap.items, (record) => ({ kind: 'item', record }));
    }
    if (before === undefined || replacedWhole || before.dialogs !== data.dialogs) removedMessages = this.syncDialogs(data.dialogs);
    if (before === undefined || replacedWhole || before.dialogReports !== data.dialogReports) {
      this.syncByIdentity(this.reports, data.dialogReports, (record) => ({ kind: 'report', record, findings: findingsOf(record) }));
    }
    // Removed texts leave their words behind until a fresh index is built:
    // build one when many are gone, or a dialog's messages.
    const { live, dead } = this.counts;
    if (removedMessages || (dead > 1000 && dead * 4 > live)) {
      this.reset();
      this.follow(data);
      return;
    }
    // Small changes (an edit, a new note) are read at once; a long queue in slices.
    if (!this.sliceScheduled && this.waitingParts() <= SMALL_CHANGE_PARTS) this.runJobs(Number.POSITIVE_INFINITY);
    else {
      // One build away from the page per index: its postings are handed in whole.
      if (this.away === undefined && this.index.size === 0 && this.index.dead === 0) {
        const build = this.startBuild();
        if (build !== undefined) this.away = { build, finishing: false };
      }
      this.scheduleSlice();
    }
    this.changed();
  }

  private waitingParts(): number {
    let parts = 0;
    for (const job of this.jobs) {
      parts += partsOf(job.handle.source) - job.next;
      if (parts > SMALL_CHANGE_PARTS) break;
    }
    return parts;
  }

  /** Forgets everything: the index, its words and the document it followed. */
  drop(): void {
    this.reset();
    this.changed();
  }

  /** The best `limit` results of each kind. */
  search(query: SearchQuery, limit: number): SearchAnswer {
    if (query.kind !== 'terms') return { groups: [], partial: this.building };
    const hits = this.index.search(query, limit);
    const groups = SEARCH_KINDS.map((kind) => this.resolveGroup(kind, hits[kind]));
    return { groups: groups.filter((group) => group.total > 0), partial: this.building };
  }

  private resolveGroup(kind: SearchKind, hits: KindHits): ResultGroup {
    const results: SearchResult[] = [];
    for (const doc of hits.docs) {
      const result = this.resolve(doc);
      if (result !== undefined) results.push(result);
    }
    return { kind, total: hits.total, results };
  }

  private resolve(doc: number): SearchResult | undefined {
    const owner = this.index.ownerOf(doc);
    const source = owner === undefined ? undefined : this.handles[owner.owner]?.source;
    if (owner === undefined || source === undefined) return undefined;
    const text = textOf(source, owner.slot);
    switch (source.kind) {
      case 'entry':
        return { kind: owner.slot === 0 ? 'note' : 'reflection', doc, text, entry: source.record };
      case 'item':
        return { kind: 'selfmap', doc, text, item: source.record };
      case 'dialog': {
        const message = source.record.parsedMessages[owner.slot];
        return message === undefined ? undefined : { kind: 'message', doc, text, dialog: source.record, message, position: owner.slot + 1 };
      }
      case 'report': {
        const finding = source.findings[owner.slot];
        return finding === undefined ? undefined : { kind: 'finding', doc, text, report: source.record, finding };
      }
    }
  }

  private freshIndex(): InvertedIndex {
    return new InvertedIndex((doc) => {
      const owner = this.index.ownerOf(doc);
      const source = owner === undefined ? undefined : this.handles[owner.owner]?.source;
      return owner === undefined || source === undefined ? '' : textOf(source, owner.slot);
    });
  }

  private reset(): void {
    this.compacting = false;
    this.away?.build.cancel();
    this.away = undefined;
    for (const handle of this.handles) if (handle !== undefined) handle.cancelled = true;
    this.index = this.freshIndex();
    this.handles = [];
    this.entries = new Map();
    this.items = new Map();
    this.dialogs = new Map();
    this.reports = new Map();
    this.jobs = [];
    this.following = undefined;
  }

  private syncByIdentity<R>(handles: Map<R, Handle>, records: readonly R[], source: (record: R) => SearchSource): void {
    const present = new Set(records);
    for (const [record, handle] of handles) {
      if (!present.has(record)) {
        handles.delete(record);
        this.removeHandle(handle);
      }
    }
    for (const record of records) {
      if (!handles.has(record)) handles.set(record, this.addHandle(source(record)));
    }
  }

  /** Dialogs by id: one whose messages are the same list only takes the new record. */
  private syncDialogs(dialogs: readonly DialogImport[]): boolean {
    let removedMessages = false;
    const present = new Map(dialogs.map((dialog) => [dialog.id, dialog]));
    for (const [id, handle] of this.dialogs) {
      const dialog = present.get(id);
      const messages = handle.source.kind === 'dialog' ? handle.source.record.parsedMessages : undefined;
      if (dialog !== undefined && dialog.parsedMessages === messages) {
        handle.source = { kind: 'dialog', record: dialog };
        handle.time = timeOf(dialog.createdAt);
        continue;
      }
      removedMessages ||= (messages?.length ?? 0) > 0;
      this.dialogs.delete(id);
      this.removeHandle(handle);
    }
    for (const dialog of dialogs) {
      if (!this.dialogs.has(dialog.id)) this.dialogs.set(dialog.id, this.addHandle({ kind: 'dialog', record: dialog }));
    }
    return removedMessages;
  }

  private addHandle(source: SearchSource): Handle {
    const handle: Handle = { source, time: baseTimeOf(source), owner: this.handles.length, docs: [], cancelled: false };
    this.handles.push(handle);
    this.jobs.push({ handle, next: 0 });
    return handle;
  }

  private removeHandle(handle: Handle): void {
    handle.cancelled = true;
    for (const doc of handle.docs) this.index.remove(doc);
    this.handles[handle.owner] = undefined;
  }

  private scheduleSlice(): void {
    if (this.sliceScheduled || (this.jobs.length === 0 && !this.compacting)) return;
    this.sliceScheduled = true;
    if (this.buildStart === undefined) {
      this.buildStart = this.now();
      this.buildFigures = { lastBuildMs: 0, longestSliceMs: 0, slices: 0, away: this.away !== undefined };
    }
    this.yieldNow(() => {
      this.sliceScheduled = false;
      const start = this.now();
      const until = start + SLICE_MS;
      this.runJobs(until);
      if (this.jobs.length === 0 && this.away !== undefined && !this.away.finishing) this.finishAway(this.away);
      // A build in slices has ended: give back the room its lists kept for
      // growing, in slices too.
      if (this.jobs.length === 0 && !this.index.compact(() => this.now() >= until)) this.compacting = true;
      else this.compacting = false;
      this.sliceDone(start);
      this.changed();
      this.scheduleSlice();
    });
  }

  private sliceDone(start: number): void {
    const end = this.now();
    const { longestSliceMs, slices } = this.buildFigures;
    this.buildFigures = { ...this.buildFigures, lastBuildMs: end - (this.buildStart ?? start), longestSliceMs: Math.max(longestSliceMs, end - start), slices: slices + 1 };
    if (this.jobs.length === 0 && !this.compacting && this.away === undefined) this.buildStart = undefined;
  }

  /** All texts are handed over: the postings come back, or the texts are read here after all. */
  private finishAway(away: Away): void {
    away.finishing = true;
    const take = (frozen: FrozenPostings) => {
      if (this.away !== away) return;
      const start = this.now();
      this.away = undefined;
      this.index.adopt(frozen);
      this.sliceDone(start);
      this.changed();
    };
    const readHere = () => {
      if (this.away !== away) return;
      this.startBuild = () => undefined;
      const data = this.following;
      this.reset();
      if (data !== undefined) this.follow(data);
    };
    away.build.finish().then(take, readHere);
  }

  /** Adds texts from the queue until it is empty or the time is up. */
  private runJobs(until: number): void {
    // While a build runs away from the page, texts are only numbered here and handed over.
    const away = this.away !== undefined && !this.away.finishing ? this.away : undefined;
    const handedDocs: number[] = [];
    const handedTexts: string[] = [];
    jobs: while (this.jobs.length > 0) {
      const job = this.jobs[0] as Job;
      const { handle } = job;
      const parts = partsOf(handle.source);
      if (handle.cancelled) job.next = parts;
      while (job.next < parts) {
        const slot = job.next;
        const text = textOf(handle.source, slot);
        const time = handle.source.kind === 'dialog' ? handle.time + slot : handle.time;
        if (text !== '' && away !== undefined) {
          const doc = this.index.register(kindOf(handle.source, slot), handle.owner, slot, time);
          handle.docs.push(doc);
          handedDocs.push(doc);
          handedTexts.push(text);
        } else if (text !== '') {
          handle.docs.push(this.index.add(kindOf(handle.source, slot), handle.owner, slot, time, text));
        }
        job.next += 1;
        // Texts run from a word to a long note: the clock is read after each
        // one folded here; handing texts over is cheap, so only now and then.
        if ((away === undefined || handedDocs.length % 32 === 0) && this.now() >= until) break jobs;
      }
      this.jobs.shift();
    }
    if (away !== undefined && handedDocs.length > 0) away.build.add(Int32Array.from(handedDocs), handedTexts);
  }

  private changed(): void {
    this.changes += 1;
    for (const listener of [...this.listeners]) listener();
  }
}

function partsOf(source: SearchSource): number {
  switch (source.kind) {
    case 'entry':
      return 2;
    case 'item':
      return 1;
    case 'dialog':
      return source.record.parsedMessages.length;
    case 'report':
      return source.findings.length;
  }
}

function textOf(source: SearchSource, slot: number): string {
  switch (source.kind) {
    case 'entry':
      return (slot === 0 ? source.record.content : source.record.aiReflection) ?? '';
    case 'item':
      return source.record.text;
    case 'dialog':
      return source.record.parsedMessages[slot]?.text ?? '';
    case 'report':
      return source.findings[slot]?.text ?? '';
  }
}

function kindOf(source: SearchSource, slot: number): SearchKind {
  switch (source.kind) {
    case 'entry':
      return slot === 0 ? 'note' : 'reflection';
    case 'item':
      return 'selfmap';
    case 'dialog':
      return 'message';
    case 'report':
      return 'finding';
  }
}

/** How recent a record is; its dialog's later messages count as newer by their place. */
function baseTimeOf(source: SearchSource): number {
  switch (source.kind) {
    case 'item':
      return timeOf(source.record.updatedAt);
    case 'entry':
    case 'dialog':
    case 'report':
      return timeOf(source.record.createdAt);
  }
}
