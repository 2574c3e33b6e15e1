import type { Browser, Page } from 'playwright-core';
import { FakeOllama } from '../../fake-ollama';
import { launchChromium } from '../launch';
import type { StaticServer } from '../staticServer';
import { serveModelProbe } from './build';

/** Headless Chromium on the probe page, with a fake Ollama server beside it. */
export interface ProbeSession {
  readonly page: Page;
  readonly server: FakeOllama;
  close(): Promise<void>;
}

export async function openModelProbe(): Promise<ProbeSession> {
  const site: StaticServer = await serveModelProbe();
  const server = await FakeOllama.start();
  const browser: Browser = await launchChromium();
  const page = await browser.newPage();
  await page.goto(site.url);
  await page.waitForFunction(() => window.modelProbe !== undefined);
  return {
    page,
    server,
    close: async () => {
      await browser.close();
      await server.close();
      await site.close();
    },
  };
}
