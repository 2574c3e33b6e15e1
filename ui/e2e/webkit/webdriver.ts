// A small W3C WebDriver client over fetch, enough to drive the real Nivra
// window through WebKitWebDriver.
import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { eventually } from '../eventually';

export const nivraBinary = resolve(process.env.NIVRA_BINARY ?? resolve(import.meta.dirname, '../../../build/src/main/nivra'));

/**
 * The fields of a /proc stat file after the process name ("pid (comm) state
 * ppid …"): the name may hold spaces and parentheses, so they start after its
 * last closing parenthesis. Throws when the process has gone.
 */
export function procStatFields(path: string): string[] {
  const stat = readFileSync(path, 'utf8');
  return stat.slice(stat.lastIndexOf(')') + 2).split(' ');
}

export async function freePort(): Promise<number> {
  return new Promise((done, fail) => {
    const server = createServer();
    server.once('error', fail);
    server.listen(0, '127.0.0.1', () => {
      const address = server.address();
      server.close(() => { done(typeof address === 'object' && address ? address.port : 0); });
    });
  });
}

interface WireValue { value: unknown }
interface WireError { error: string; message: string }

function isWireError(value: unknown): value is WireError {
  return typeof value === 'object' && value !== null && 'error' in value && typeof value.error === 'string';
}

export interface ElementRef { readonly [key: string]: string }
export interface WindowRect { x: number; y: number; width: number; height: number }

export class WebDriverError extends Error {}

/** A host command's answer as the page sees it: its value, or its error text. */
export interface Answer { ok: boolean; value?: unknown; error?: string }

// Runs in the page: calls a command and reports its answer or error text.
const invokeInPage = `
  const [command, args, done] = arguments;
  window.__nivraHost.invoke(command, args).then(
    (value) => done({ ok: true, value }),
    (error) => done({ ok: false, error: error instanceof Error ? error.message : String(error) }));`;

/** The encrypted data file under a data home (XDG_DATA_HOME). */
export function dataFileIn(dataHome: string): string {
  return join(dataHome, 'app.nivra', 'nivra-data.bin');
}

/** Where a session keeps its data: by default a fresh directory removed at the end. */
export interface SessionOptions {
  /** Reuse this data home (e.g. to restart on the same data); the caller removes it. */
  dataHome?: string;
  /** Save downloads here without asking (automation runs only); unset, the window asks with its save dialog. */
  downloadFolder?: string;
  /** Let the window ask alert and confirm questions in its own dialog, as in an ordinary start. */
  windowDialogs?: boolean;
  /** Start this program instead of Nivra (say, a script that runs Nivra under a tracer). */
  binary?: string;
  /** 'messages': start without the document channel's web-process extension, on the routes a page without it takes. */
  documentChannel?: 'shared' | 'messages';
}

/** One automation session on a fresh Nivra window with its own data directory. */
export class NivraSession {
  private constructor(
    private readonly driver: ChildProcess,
    private readonly base: string,
    private readonly id: string,
    readonly dataHome: string,
    private readonly ownsDataHome: boolean,
  ) {}

  static async start(options: SessionOptions = {}): Promise<NivraSession> {
    if (!process.env.DISPLAY) throw new Error('The desktop end-to-end tests need a display: run them through `make test` (Xvfb).');
    const port = await freePort();
    const ownsDataHome = options.dataHome === undefined;
    const dataHome = options.dataHome ?? mkdtempSync(join(tmpdir(), 'nivra-e2e-data-'));
    const driver = spawn('WebKitWebDriver', [`--port=${String(port)}`, '--host=127.0.0.1'], {
      env: {
        ...process.env,
        NIVRA_ALLOW_AUTOMATION: '1',
        XDG_DATA_HOME: dataHome,
        ...(options.downloadFolder === undefined ? {} : { NIVRA_DOWNLOAD_DIR: options.downloadFolder }),
        ...(options.windowDialogs ? { NIVRA_WINDOW_DIALOGS: '1' } : {}),
        ...(options.documentChannel === 'messages' ? { NIVRA_DOCUMENT_CHANNEL: 'messages' } : {}),
      },
      stdio: ['ignore', 'ignore', 'inherit'],
    });
    const base = `http://127.0.0.1:${String(port)}`;
    try {
      await waitForDriver(base);
      const created = await send(base, 'POST', '/session', {
        capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: options.binary ?? nivraBinary, args: ['--automation'] } } },
      });
      const sessionId = (created as { sessionId?: unknown }).sessionId;
      if (typeof sessionId !== 'string') throw new WebDriverError(`No session: ${JSON.stringify(created)}`);
      return new NivraSession(driver, base, sessionId, dataHome, ownsDataHome);
    } catch (error) {
      driver.kill();
      if (ownsDataHome) rmSync(dataHome, { recursive: true, force: true });
      throw error;
    }
  }

  async close(): Promise<void> {
    try {
      await send(this.base, 'DELETE', `/session/${this.id}`);
    } finally {
      await stopProcess(this.driver);
      if (this.ownsDataHome) rmSync(this.dataHome, { recursive: true, force: true });
    }
  }

  private command(method: string, path: string, body?: unknown): Promise<unknown> {
    return send(this.base, method, `/session/${this.id}${path}`, body);
  }

  /** Closes the window, as its close button does; Nivra then ends. */
  closeWindow(): Promise<unknown> { return this.command('DELETE', '/window'); }
  navigate(url: string): Promise<unknown> { return this.command('POST', '/url', { url }); }
  async url(): Promise<string> { return String(await this.command('GET', '/url')); }
  async title(): Promise<string> { return String(await this.command('GET', '/title')); }
  async windowRect(): Promise<WindowRect> { return (await this.command('GET', '/window/rect')) as WindowRect; }
  execute(script: string, ...args: unknown[]): Promise<unknown> { return this.command('POST', '/execute/sync', { script, args }); }
  /** The script's last argument is the callback that ends it. */
  executeAsync(script: string, ...args: unknown[]): Promise<unknown> { return this.command('POST', '/execute/async', { script, args }); }
  /** How long an `executeAsync` script may run (WebDriver's default is 30 s). */
  setScriptTimeout(ms: number): Promise<unknown> { return this.command('POST', '/timeouts', { script: ms }); }
  /** Calls a host command from the page. */
  async invoke(command: string, args: unknown): Promise<Answer> {
    return (await this.executeAsync(invokeInPage, command, args)) as Answer;
  }
  async find(css: string): Promise<ElementRef> {
    return (await this.command('POST', '/element', { using: 'css selector', value: css })) as ElementRef;
  }
  async findAll(css: string): Promise<ElementRef[]> {
    return (await this.command('POST', '/elements', { using: 'css selector', value: css })) as ElementRef[];
  }
  /** Clicks the first element matching the selector, as a user would. */
  async clickSelector(css: string): Promise<void> {
    await this.command('POST', `/element/${elementId(await this.find(css))}/click`, {});
  }
  /** Empties a text field and types the text into it key by key. */
  async typeInto(css: string, text: string): Promise<void> {
    const id = elementId(await this.find(css));
    await this.command('POST', `/element/${id}/clear`, {});
    await this.command('POST', `/element/${id}/value`, { text });
  }
  /** Waits for a modal question to open and answers the text it asked. */
  async waitForAlert(timeoutMs = 10_000): Promise<string> {
    return eventually(() => this.alertText(), 'a question to open', { timeoutMs });
  }
  /** The window as PNG; call after the page has drawn (see `afterTwoFrames`). */
  async screenshot(): Promise<Buffer> {
    return Buffer.from(String(await this.command('GET', '/screenshot')), 'base64');
  }
  /**
   * Hands the page's pending document over and waits until every save it
   * handed over has been answered: after it, the store holds what the page
   * holds, and a file that did not change proves no save was due.
   */
  async settleSaves(): Promise<void> {
    await this.executeAsync(`
      const done = arguments[0];
      const keeper = window.__nivraKeeper;
      if (keeper === undefined) done(null);
      else keeper.settle().then(() => done(null));`);
  }
  /**
   * Adds a sandboxed frame (an opaque origin of its own, scripts allowed) to
   * the page and switches into it: the page's own scheme as another origin
   * sees it.
   */
  async enterForeignFrame(): Promise<void> {
    await this.executeAsync(`
      const done = arguments[0];
      const frame = document.createElement('iframe');
      frame.id = 'foreign';
      frame.sandbox = 'allow-scripts';
      frame.onload = () => done();
      frame.src = '/foreign';
      document.body.append(frame);`);
    await this.switchToFrame(await this.find('#foreign'));
  }
  /** Waits two animation frames, so a screenshot shows the latest drawing. */
  async afterTwoFrames(): Promise<void> {
    await this.executeAsync('const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done(null)));');
  }
  /** Saves the window, as drawn now, as artifacts/screenshots/<name>.png for a person to look at. */
  async saveScreenshot(name: string): Promise<void> {
    await this.afterTwoFrames();
    const folder = resolve(import.meta.dirname, '../../../artifacts/screenshots');
    mkdirSync(folder, { recursive: true });
    writeFileSync(join(folder, `${name}.png`), await this.screenshot());
  }
  switchToFrame(element: ElementRef | null): Promise<unknown> { return this.command('POST', '/frame', { id: element }); }
  /** The text of the open `alert`/`confirm`; fails with "no such alert" when none is open. */
  async alertText(): Promise<string> { return String(await this.command('GET', '/alert/text')); }
  acceptAlert(): Promise<unknown> { return this.command('POST', '/alert/accept', {}); }
  dismissAlert(): Promise<unknown> { return this.command('POST', '/alert/dismiss', {}); }
  /** Types into an element; on `<input type=file>` the text is the path of the file to choose. */
  sendKeys(element: ElementRef, text: string): Promise<unknown> {
    return this.command('POST', `/element/${elementId(element)}/value`, { text });
  }
  /** Presses and releases keys one after another on the keyboard (WebDriver key codes, e.g. "\uE004" for Tab). */
  pressKeys(...keys: string[]): Promise<unknown> {
    const actions = keys.flatMap((value) => [{ type: 'keyDown', value }, { type: 'keyUp', value }]);
    return this.command('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
  }
  /** Holds the keys down together and lets them go in reverse order (a chord such as Shift+Tab). */
  pressChord(...keys: string[]): Promise<unknown> {
    const actions = [...keys.map((value) => ({ type: 'keyDown', value })), ...keys.toReversed().map((value) => ({ type: 'keyUp', value }))];
    return this.command('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
  }
  /** A real click on the element, as the user's pointer would do it. */
  click(element: ElementRef): Promise<unknown> { return this.command('POST', `/element/${elementId(element)}/click`, {}); }

  /** The process id of the Nivra the driver started, or undefined once it has gone. */
  nivraPid(): number | undefined {
    const driver = this.driver.pid;
    if (driver === undefined) return undefined;
    for (const entry of readdirSync('/proc')) {
      if (!/^\d+$/.test(entry)) continue;
      try {
        const [, ppid] = procStatFields(`/proc/${entry}/stat`);
        if (Number(ppid) === driver && readFileSync(`/proc/${entry}/comm`, 'utf8').trim() === 'nivra') return Number(entry);
      } catch {
        // ended while we looked
      }
    }
    return undefined;
  }

  /** Where this session's data file lives. */
  get dataFile(): string { return dataFileIn(this.dataHome); }

  /** The shell loads the document and writes it back once, 300 ms later: waits for that save. */
  async waitForFirstSave(timeoutMs = 10_000): Promise<void> {
    await this.waitFor('.app-shell', timeoutMs);
    await eventually(() => existsSync(this.dataFile), 'the page to save its document', { timeoutMs });
  }

  /** Lets the page's first save happen, then empties the store (file and key). */
  async settleToEmptyStore(): Promise<void> {
    await this.waitForFirstSave();
    const cleared = await this.invoke('clear_data', {});
    if (!cleared.ok) throw new Error(`clear_data failed: ${cleared.error ?? ''}`);
  }

  /** Polls until an element matching the selector exists. */
  async waitFor(css: string, timeoutMs = 10_000): Promise<ElementRef> {
    return eventually(() => this.find(css), `an element ${css}`, { timeoutMs });
  }
}

/** The W3C element reference's id, whatever the key it comes under. */
function elementId(element: ElementRef): string {
  const id = Object.values(element)[0];
  if (id === undefined) throw new WebDriverError('The driver returned an element without an id.');
  return id;
}

async function send(base: string, method: string, path: string, body?: unknown): Promise<unknown> {
  const init: RequestInit = { method, headers: { 'content-type': 'application/json' } };
  if (body !== undefined) init.body = JSON.stringify(body);
  const response = await fetch(base + path, init);
  const parsed = (await response.json()) as WireValue;
  if (!response.ok && isWireError(parsed.value)) throw new WebDriverError(`${parsed.value.error}: ${parsed.value.message}`);
  return parsed.value;
}

async function waitForDriver(base: string): Promise<void> {
  await eventually(async () => (await fetch(`${base}/status`)).ok, 'WebKitWebDriver to start');
}

async function stopProcess(child: ChildProcess): Promise<void> {
  if (child.exitCode !== null) return;
  const exited = new Promise((r) => child.once('exit', r));
  child.kill('SIGTERM');
  await Promise.race([exited, new Promise((r) => setTimeout(r, 3000))]);
  child.kill('SIGKILL'); // no-op when it has already exited
}
