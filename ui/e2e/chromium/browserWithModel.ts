import { afterAll, afterEach, beforeAll } from 'vitest';
import { FakeOllama } from '../fake-ollama';
import { ChromiumApp } from './app';

export interface BrowserWithModel {
  readonly app: ChromiumApp;
  readonly ollama: FakeOllama;
}

/**
 * One headless browser and one stand-in model server for the tests of a
 * file, ready from `beforeAll`; each test's pages close after it.
 */
export function useBrowserWithModel(): BrowserWithModel {
  let started: BrowserWithModel | undefined;
  const ready = (): BrowserWithModel => {
    if (started === undefined) throw new Error('The browser starts in beforeAll.');
    return started;
  };
  beforeAll(async () => {
    started = { app: await ChromiumApp.start(), ollama: await FakeOllama.start() };
  });
  afterEach(async () => { await ready().app.closePages(); });
  afterAll(async () => {
    await started?.ollama.close();
    await started?.app.close();
  });
  return {
    get app() { return ready().app; },
    get ollama() { return ready().ollama; },
  };
}
