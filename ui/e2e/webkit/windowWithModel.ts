// One stand-in model server for the tests of a file and a fresh Nivra window
// (with an empty store) for each test, as the Chromium tests have them.
import { afterAll, afterEach, beforeAll, beforeEach } from 'vitest';
import { FakeOllama } from '../fake-ollama';
import { DesktopPages } from './desktopPages';
import { NivraSession } from './webdriver';

export interface WindowWithModel {
  readonly session: NivraSession;
  readonly pages: DesktopPages;
  readonly ollama: FakeOllama;
}

export function windowAndModelPerTest(): WindowWithModel {
  let ollama: FakeOllama | undefined;
  let opened: { session: NivraSession; pages: DesktopPages } | undefined;
  beforeAll(async () => { ollama = await FakeOllama.start(); });
  afterAll(async () => { await ollama?.close(); });
  beforeEach(async () => {
    const session = await NivraSession.start();
    await session.settleToEmptyStore();
    opened = { session, pages: new DesktopPages(session) };
  });
  afterEach(async () => { await opened?.session.close(); });
  const ready = <T,>(value: T | undefined): T => {
    if (value === undefined) throw new Error('The window and the server start before each test.');
    return value;
  };
  return {
    get session() { return ready(opened).session; },
    get pages() { return ready(opened).pages; },
    get ollama() { return ready(ollama); },
  };
}
