import { spawn, type ChildProcess } from 'node:child_process';
import { once } from 'node:events';
import { dirname, join } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';

// The project's fake Ollama server (tools/fake-ollama/server.mjs) as a child
// process on a free loopback port. It ends with its standard input, so a
// crashed test run leaves no server behind.

const SERVER = join(dirname(fileURLToPath(import.meta.url)), '../../tools/fake-ollama/server.mjs');

export interface ReceivedRequest {
  readonly method: string;
  readonly path: string;
  readonly headers: Readonly<Record<string, string>>;
  readonly body: string;
}

export class FakeOllama {
  private constructor(
    private readonly child: ChildProcess,
    /** "http://127.0.0.1:PORT" */
    readonly origin: string,
  ) {}

  static async start(scenario = 'normal'): Promise<FakeOllama> {
    const child = spawn(process.execPath, [SERVER, '--scenario', scenario, '--exit-on-stdin-close'], {
      stdio: ['pipe', 'pipe', 'inherit'],
    });
    const lines = createInterface({ input: child.stdout });
    const [first] = (await Promise.race([
      once(lines, 'line'),
      once(child, 'exit').then(() => {
        throw new Error('The fake Ollama server ended before listening.');
      }),
    ])) as [string];
    lines.close();
    const origin = /listening on (http:\/\/127\.0\.0\.1:\d+)/.exec(first)?.[1];
    if (origin === undefined) throw new Error(`Unexpected first line from the fake Ollama server: ${first}`);
    return new FakeOllama(child, origin);
  }

  async useScenario(name: string): Promise<void> {
    const response = await fetch(`${this.origin}/_fake/scenario`, { method: 'PUT', body: JSON.stringify({ name }) });
    if (!response.ok) throw new Error(`Could not switch the fake Ollama server to ${name}.`);
  }

  async requests(): Promise<ReceivedRequest[]> {
    return (await (await fetch(`${this.origin}/_fake/requests`)).json()) as ReceivedRequest[];
  }

  async stop(): Promise<void> {
    if (this.child.exitCode !== null) return;
    const exited = once(this.child, 'exit');
    this.child.kill('SIGTERM');
    await exited;
  }
}
