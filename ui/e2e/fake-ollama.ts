// Starts tools/fake-ollama/server.mjs, our stand-in for the Ollama server,
// on a free loopback port for the end-to-end tests.
import { spawn, type ChildProcess } from 'node:child_process';
import { createInterface } from 'node:readline';
import { resolve } from 'node:path';

const serverScript = resolve(import.meta.dirname, '../../tools/fake-ollama/server.mjs');

export interface RecordedRequest {
  method: string;
  path: string;
  headers: Record<string, string>;
  body: string;
  at: number;
  /** When the client closed the connection before the answer was complete. */
  goneAt?: number;
  /** A "pull-resume" download: the bytes of each layer it began at. */
  resumedFrom?: number[];
}

export interface ScenarioChange {
  name: string;
  delayMs?: number;
  lines?: number;
  intervalMs?: number;
  /** The content of every chat answer; null goes back to echoing the last message. */
  reply?: string | null;
  /** The models /api/ps lists as loaded in memory. */
  loaded?: string[];
  /** The context length /api/show states. */
  contextLength?: number;
}

/** One scripted chat answer: the model's text, or an error status; either after a delay. */
export type ChatStep =
  | { readonly content: string; readonly delayMs?: number }
  | { readonly status: number; readonly body?: string; readonly delayMs?: number };

export class FakeOllama {
  private constructor(private readonly child: ChildProcess, readonly endpoint: string) {}

  /** Scenario names are listed at the top of server.mjs. */
  static async start(scenario = 'normal', extraArgs: string[] = []): Promise<FakeOllama> {
    const child = spawn('node', [serverScript, '--scenario', scenario, '--exit-on-stdin-close', ...extraArgs], {
      stdio: ['pipe', 'pipe', 'inherit'],
    });
    const lines = createInterface({ input: child.stdout });
    const first = await new Promise<string>((done, fail) => {
      lines.once('line', done);
      child.once('exit', () => { fail(new Error('fake Ollama exited before listening')); });
    });
    lines.close();
    const endpoint = /^listening on (http:\/\/\S+)$/.exec(first)?.[1];
    if (endpoint === undefined) {
      child.kill();
      throw new Error(`fake Ollama did not start: ${first}`);
    }
    return new FakeOllama(child, endpoint);
  }

  async use(change: ScenarioChange): Promise<void> {
    const response = await fetch(`${this.endpoint}/_fake/scenario`, { method: 'PUT', body: JSON.stringify(change) });
    if (!response.ok) throw new Error(`Could not switch the fake Ollama server to ${change.name}.`);
  }

  /** The next chats get these answers in turn; after them the scenario answers again. */
  async scriptChats(answers: readonly ChatStep[]): Promise<void> {
    const response = await fetch(`${this.endpoint}/_fake/chat-script`, { method: 'PUT', body: JSON.stringify({ answers }) });
    if (!response.ok) throw new Error('Could not script the fake Ollama server.');
  }

  /** Answers every request the "held" scenario is holding; says how many. */
  async release(): Promise<number> {
    const response = await fetch(`${this.endpoint}/_fake/release`, { method: 'POST' });
    return ((await response.json()) as { released: number }).released;
  }

  async forgetRequests(): Promise<void> {
    await fetch(`${this.endpoint}/_fake/requests`, { method: 'DELETE' });
  }

  async requests(): Promise<RecordedRequest[]> {
    return (await (await fetch(`${this.endpoint}/_fake/requests`)).json()) as RecordedRequest[];
  }

  async close(): Promise<void> {
    if (this.child.exitCode !== null) return;
    const exited = new Promise((done) => this.child.once('exit', done));
    this.child.stdin?.end();
    this.child.kill('SIGTERM');
    await exited;
  }
}
