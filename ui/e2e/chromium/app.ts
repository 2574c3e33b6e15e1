import { access, mkdir } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { LOCAL_STORAGE_KEY } from '../../document/storage';
import { launchChromium } from './launch';
import { HomePage } from './pages/HomePage';
import { ShellFrame } from './pages/ShellFrame';
import { StartScreens } from './pages/StartScreens';
import { serveDirectory, type StaticServer } from './staticServer';

// The page in browser mode, built (ui/dist) and served on loopback, opened in
// headless Chromium. Each `open` gets a fresh browser context, so local
// storage starts empty unless a stored document is given.

const here = dirname(fileURLToPath(import.meta.url));
const DIST = join(here, '../../dist');
export const SCREENSHOT_DIR = join(here, '../../../artifacts/screenshots');

export interface OpenOptions {
  /** The browser's preferred languages, most preferred first. */
  readonly languages?: readonly string[];
  /** The document text found in local storage at the first page load. */
  readonly storedDocument?: string;
  readonly width?: number;
  readonly height?: number;
  /**
   * A stand-in desktop host whose load_data answers, with the stored
   * document or nothing, only once the test calls `releaseLoad`: the page
   * waits on it as the window waits on a slow store.
   */
  readonly heldHost?: boolean;
  /** Runs before the page is first loaded, e.g. to hold back some of its files. */
  readonly beforeLoad?: (page: Page) => Promise<void>;
  /** Return once the page has loaded (the default), or as soon as its navigation is committed. */
  readonly waitUntil?: 'load' | 'commit';
}

export interface OpenedApp {
  readonly page: Page;
  readonly frame: ShellFrame;
  readonly home: HomePage;
  readonly start: StartScreens;
  /** The document text in local storage right now. */
  readonly storedDocument: () => Promise<string | null>;
  /** A full-page screenshot under artifacts/screenshots/<name>.png. */
  readonly screenshot: (name: string) => Promise<void>;
  /** Lets a held host (see `heldHost`) answer load_data. */
  readonly releaseLoad: () => Promise<void>;
}

export class ChromiumApp {
  private readonly contexts: BrowserContext[] = [];

  private constructor(
    private readonly browser: Browser,
    private readonly server: StaticServer,
  ) {}

  static async start(): Promise<ChromiumApp> {
    await access(join(DIST, 'index.html')).catch(() => {
      throw new Error(`No built page in ${DIST}: run "npm run build" first.`);
    });
    const server = await serveDirectory(DIST);
    try {
      return new ChromiumApp(await launchChromium(), server);
    } catch (error) {
      await server.close();
      throw error;
    }
  }

  async open(options: OpenOptions = {}): Promise<OpenedApp> {
    const languages = options.languages ?? ['en-GB'];
    const context = await this.browser.newContext({
      locale: languages[0] ?? 'en-GB',
      viewport: { width: options.width ?? 1400, height: options.height ?? 1000 },
    });
    this.contexts.push(context);
    const page = await context.newPage();
    await page.addInitScript(
      ({ key, text, preferred, heldHost }) => {
        Object.defineProperty(navigator, 'languages', { get: () => preferred });
        if (heldHost) {
          const loaded = new Promise((resolve) => {
            Object.defineProperty(window, '__nivraE2eReleaseLoad', { value: () => { resolve(text); } });
          });
          const host = {
            invoke: (command: string) => (command === 'load_data' ? loaded : Promise.resolve(null)),
            listen: () => () => undefined,
          };
          Object.defineProperty(window, '__nivraHost', { value: Object.freeze(host) });
          return;
        }
        // Seed only the first load of this tab; reloads see what the page saved.
        if (text !== null && sessionStorage.getItem('nivra.e2e.seeded') === null) {
          localStorage.setItem(key, text);
          sessionStorage.setItem('nivra.e2e.seeded', '1');
        }
      },
      { key: LOCAL_STORAGE_KEY, text: options.storedDocument ?? null, preferred: languages, heldHost: options.heldHost ?? false },
    );
    await options.beforeLoad?.(page);
    await page.goto(this.server.url, { waitUntil: options.waitUntil ?? 'load' });
    return {
      page,
      frame: new ShellFrame(page),
      home: new HomePage(page),
      start: new StartScreens(page),
      storedDocument: () => page.evaluate((key) => localStorage.getItem(key), LOCAL_STORAGE_KEY),
      screenshot: async (name) => {
        await mkdir(SCREENSHOT_DIR, { recursive: true });
        await page.screenshot({ path: join(SCREENSHOT_DIR, `${name}.png`), fullPage: true });
      },
      releaseLoad: () => page.evaluate(() => { (window as unknown as { __nivraE2eReleaseLoad: () => void }).__nivraE2eReleaseLoad(); }),
    };
  }

  /** Closes every page opened so far; the browser stays up for the next test. */
  async closePages(): Promise<void> {
    await Promise.all(this.contexts.splice(0).map((context) => context.close()));
  }

  async close(): Promise<void> {
    await this.browser.close();
    await this.server.close();
  }
}
