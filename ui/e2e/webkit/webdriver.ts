// A small W3C WebDriver client over fetch, enough to drive the real Nivra
// window through WebKitWebDriver.
import { spawn, type ChildProcess } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

export const nivraBinary = resolve(process.env.NIVRA_BINARY ?? resolve(import.meta.dirname, '../../../build/src/main/nivra'));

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

/** One automation session on a fresh Nivra window with its own data directory. */
export class NivraSession {
  private constructor(
    private readonly driver: ChildProcess,
    private readonly base: string,
    private readonly id: string,
    readonly dataHome: string,
  ) {}

  static async start(): Promise<NivraSession> {
    if (!process.env.DISPLAY) throw new Error('The desktop end-to-end tests need a display: run them through `make test` (Xvfb).');
    const port = await freePort();
    const dataHome = mkdtempSync(join(tmpdir(), 'nivra-e2e-data-'));
    const driver = spawn('WebKitWebDriver', [`--port=${String(port)}`, '--host=127.0.0.1'], {
      env: { ...process.env, NIVRA_ALLOW_AUTOMATION: '1', XDG_DATA_HOME: dataHome },
      stdio: ['ignore', 'ignore', 'inherit'],
    });
    const base = `http://127.0.0.1:${String(port)}`;
    try {
      await waitForDriver(base);
      const created = await send(base, 'POST', '/session', {
        capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: nivraBinary, args: ['--automation'] } } },
      });
      const sessionId = (created as { sessionId?: unknown }).sessionId;
      if (typeof sessionId !== 'string') throw new WebDriverError(`No session: ${JSON.stringify(created)}`);
      return new NivraSession(driver, base, sessionId, dataHome);
    } catch (error) {
      driver.kill();
      rmSync(dataHome, { recursive: true, force: true });
      throw error;
    }
  }

  async close(): Promise<void> {
    try {
      await send(this.base, 'DELETE', `/session/${this.id}`);
    } finally {
      await stopProcess(this.driver);
      rmSync(this.dataHome, { recursive: true, force: true });
    }
  }

  private command(method: string, path: string, body?: unknown): Promise<unknown> {
    return send(this.base, method, `/session/${this.id}${path}`, body);
  }

  navigate(url: string): Promise<unknown> { return this.command('POST', '/url', { url }); }
  async url(): Promise<string> { return String(await this.command('GET', '/url')); }
  async title(): Promise<string> { return String(await this.command('GET', '/title')); }
  async windowRect(): Promise<WindowRect> { return (await this.command('GET', '/window/rect')) as WindowRect; }
  execute(script: string, ...args: unknown[]): Promise<unknown> { return this.command('POST', '/execute/sync', { script, args }); }
  /** The script's last argument is the callback that ends it. */
  executeAsync(script: string, ...args: unknown[]): Promise<unknown> { return this.command('POST', '/execute/async', { script, args }); }
  async find(css: string): Promise<ElementRef> {
    return (await this.command('POST', '/element', { using: 'css selector', value: css })) as ElementRef;
  }
  async text(element: ElementRef): Promise<string> {
    const id = Object.values(element)[0] ?? '';
    return String(await this.command('GET', `/element/${id}/text`));
  }
  switchToFrame(element: ElementRef | null): Promise<unknown> { return this.command('POST', '/frame', { id: element }); }

  /** Polls the text of an element until it matches (the page renders asynchronously). */
  async waitForText(css: string, expected: string, timeoutMs = 10_000): Promise<void> {
    const giveUp = Date.now() + timeoutMs;
    let last = '';
    while (Date.now() < giveUp) {
      try {
        last = await this.text(await this.find(css));
        if (last === expected) return;
      } catch {
        // not rendered yet
      }
      await new Promise((r) => setTimeout(r, 50));
    }
    throw new Error(`${css} showed "${last}", expected "${expected}"`);
  }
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
  const giveUp = Date.now() + 10_000;
  while (Date.now() < giveUp) {
    try {
      const response = await fetch(`${base}/status`);
      if (response.ok) return;
    } catch {
      // not listening yet
    }
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error('WebKitWebDriver did not start');
}

async function stopProcess(child: ChildProcess): Promise<void> {
  if (child.exitCode !== null) return;
  const exited = new Promise((r) => child.once('exit', r));
  child.kill('SIGTERM');
  await Promise.race([exited, new Promise((r) => setTimeout(r, 3000))]);
  child.kill('SIGKILL'); // no-op when it has already exited
}
