// The two places the typing benchmark runs: headless Chromium (browser mode,
// keys and clicks through the DevTools protocol) and the real desktop window
// (real X key presses and clicks from xdotool; WebDriver only sets the scene
// and reads the page).
import { spawn, type ChildProcessWithoutNullStreams } from 'node:child_process';
import { performance } from 'node:perf_hooks';
import type { Page } from 'playwright-core';
import type { AppData } from '../../document/types';
import type { RouteName } from '../../shell/routes';
import { ChromiumApp } from '../../e2e/chromium/app';
import { mainWindow } from '../../e2e/webkit/desktop';
import { DesktopPages } from '../../e2e/webkit/desktopPages';
import { NivraSession } from '../../e2e/webkit/webdriver';

/** Wall-clock milliseconds, comparable with `performance.timeOrigin + performance.now()` in the page. */
export function wallNow(): number {
  return performance.timeOrigin + performance.now();
}

export interface BenchDriver {
  readonly name: string;
  /** Opens the app on this document, at home. */
  openOn(data: AppData): Promise<void>;
  /** Runs a script body in the page (its arguments in `arguments`) and hands back its result. */
  run(script: string, ...args: unknown[]): Promise<unknown>;
  /** Presses one key (a character of the typed text); answers when it was sent, wall clock. */
  pressKey(character: string): Promise<number>;
  /** Clicks the point of the viewport; answers when it was sent, wall clock. */
  clickAt(x: number, y: number): Promise<number>;
  /** Goes to a route through the navigation, without measuring. */
  goTo(route: RouteName): Promise<void>;
  close(): Promise<void>;
}

export class ChromiumDriver implements BenchDriver {
  readonly name = 'Chromium';
  private page: Page | undefined;

  private constructor(private readonly app: ChromiumApp) {}

  static async start(): Promise<ChromiumDriver> {
    return new ChromiumDriver(await ChromiumApp.start());
  }

  private get shown(): Page {
    if (this.page === undefined) throw new Error('no page opened');
    return this.page;
  }

  async openOn(data: AppData): Promise<void> {
    await this.app.closePages();
    // Browser mode keeps the document in local storage, which holds a few MB:
    // the page opens empty and takes the document through the keeper, whose
    // saves are skipped (they are not what is measured here).
    const opened = await this.app.open({ width: 1240, height: 860 });
    await opened.frame.waitUntilShown();
    this.page = opened.page;
    await this.run(
      `const keeper = window.__nivraKeeper;
       keeper.save = () => Promise.resolve();
       keeper.setData(() => JSON.parse(arguments[0]));`,
      JSON.stringify(data),
    );
  }

  async run(script: string, ...args: unknown[]): Promise<unknown> {
    // Evaluated as text, as the DevTools protocol does, so the page's policy does not apply.
    return this.shown.evaluate(`(function () { ${script} }).apply(null, ${JSON.stringify(args)})`);
  }

  async pressKey(character: string): Promise<number> {
    const sent = wallNow();
    await this.shown.keyboard.press(character === ' ' ? 'Space' : character);
    return sent;
  }

  async clickAt(x: number, y: number): Promise<number> {
    const sent = wallNow();
    await this.shown.mouse.click(x, y);
    return sent;
  }

  async goTo(route: RouteName): Promise<void> {
    await this.shown.locator(`.nav-item[data-route="${route}"]`).click();
  }

  async close(): Promise<void> {
    await this.app.close();
  }
}

/**
 * Real input on the X display: one xdotool reads commands from a pipe, so a
 * key goes out the moment its line is written.
 */
class XInput {
  private constructor(private readonly xdotool: ChildProcessWithoutNullStreams) {}

  static open(): XInput {
    return new XInput(spawn('xdotool', ['-']));
  }

  send(command: string): number {
    const sent = wallNow();
    this.xdotool.stdin.write(`${command}\n`);
    return sent;
  }

  async close(): Promise<void> {
    const ended = new Promise((resolve) => this.xdotool.once('exit', resolve));
    this.xdotool.stdin.end();
    await ended;
  }
}

export class WindowDriver implements BenchDriver {
  readonly name = 'Desktop window';

  private constructor(
    private readonly session: NivraSession,
    private readonly pages: DesktopPages,
    private readonly input: XInput,
    private readonly windowId: string,
  ) {}

  /** Starts Nivra through WebDriver; `environment` is added to the window's own (probes switch things off there). */
  static async start(environment: Readonly<Record<string, string>> = {}): Promise<WindowDriver> {
    const saved = Object.fromEntries(Object.keys(environment).map((name) => [name, process.env[name]]));
    Object.assign(process.env, environment);
    let session: NivraSession;
    try {
      session = await NivraSession.start();
    } finally {
      for (const [name, value] of Object.entries(saved)) {
        if (value === undefined) Reflect.deleteProperty(process.env, name);
        else process.env[name] = value;
      }
    }
    await session.settleToEmptyStore();
    const windowId = mainWindow();
    if (windowId === undefined) throw new Error('the Nivra window is not on the display');
    const input = XInput.open();
    input.send(`windowfocus --sync ${windowId}`);
    return new WindowDriver(session, new DesktopPages(session), input, windowId);
  }

  async openOn(data: AppData): Promise<void> {
    const saved = await this.session.invoke('save_data', { json: JSON.stringify(data) });
    if (!saved.ok) throw new Error(`save_data failed: ${saved.error ?? ''}`);
    await this.session.navigate('nivra://localhost/');
    // A page still busy with the last case's keys takes its time to go.
    await this.session.waitFor('.app-shell', 120_000);
  }

  run(script: string, ...args: unknown[]): Promise<unknown> {
    return this.session.execute(script, ...args);
  }

  pressKey(character: string): Promise<number> {
    return Promise.resolve(this.input.send(`key ${character === ' ' ? 'space' : character}`));
  }

  clickAt(x: number, y: number): Promise<number> {
    // The web view fills the window, so the viewport's point is the window's.
    this.input.send(`mousemove --window ${this.windowId} ${String(x)} ${String(y)}`);
    return Promise.resolve(this.input.send('click 1'));
  }

  async goTo(route: RouteName): Promise<void> {
    await this.pages.goTo(route);
  }

  async close(): Promise<void> {
    await this.input.close();
    await this.session.close();
  }
}
