// A storage backend in memory for tests, recording every call. Saves may be
// held open and settled by the test, to play out slow or failing storage.

import type { StorageBackend } from './storage';

interface HeldSave {
  readonly text: string;
  succeed(): void;
  fail(message: string): void;
}

export class MemoryBackend implements StorageBackend {
  readonly calls: string[] = [];
  readonly savedTexts: string[] = [];
  readonly heldSaves: HeldSave[] = [];
  holdSaves = false;
  failures: Partial<Record<'load' | 'save' | 'clear', string>> = {};

  constructor(
    readonly kind: StorageBackend['kind'],
    public text?: string,
  ) {}

  load(): Promise<string | undefined> {
    this.calls.push('load');
    return this.failures.load === undefined ? Promise.resolve(this.text) : Promise.reject(new Error(this.failures.load));
  }

  save(text: string): Promise<void> {
    this.calls.push('save');
    if (this.holdSaves) {
      return new Promise((resolve, reject) => {
        this.heldSaves.push({
          text,
          succeed: () => { this.store(text); resolve(); },
          fail: (message) => { reject(new Error(message)); },
        });
      });
    }
    if (this.failures.save !== undefined) return Promise.reject(new Error(this.failures.save));
    this.store(text);
    return Promise.resolve();
  }

  clear(): Promise<void> {
    this.calls.push('clear');
    if (this.failures.clear !== undefined) return Promise.reject(new Error(this.failures.clear));
    this.text = undefined;
    return Promise.resolve();
  }

  private store(text: string): void {
    this.text = text;
    this.savedTexts.push(text);
  }
}
