// The page's side of the native command bridge: one typed table of the host
// commands and the one host event. In browser mode there is no host; the
// platform object is built once, with or without a bridge, for the page's life.

import type { InstalledModel, PullProgress } from '../model/transport';
import type { SnapshotReason } from './snapshots';

export type { InstalledModel, PullProgress };

export interface ChatMessage {
  readonly role: string;
  readonly content: string;
}

export interface ChatOptions {
  readonly temperature?: number;
  readonly max_tokens?: number;
  readonly context_tokens?: number;
  readonly json_schema?: unknown;
}

/** What a model request answers once the page has stopped it. */
export interface StoppedAnswer {
  readonly stopped: true;
}

/** Every model command names its request, so that `ollama_cancel` can stop it. */
interface ModelRequest {
  readonly request_id: string;
}

export interface HostCommands {
  load_data: { args: Record<string, never>; result: string | null };
  save_data: { args: { json: string }; result: null };
  clear_data: { args: Record<string, never>; result: null };
  ollama_models: { args: ModelRequest & { endpoint: string }; result: InstalledModel[] | StoppedAnswer };
  ollama_pull: { args: ModelRequest & { endpoint: string; model: string }; result: null | StoppedAnswer };
  ollama_chat: {
    args: ModelRequest & { endpoint: string; model: string; messages: readonly ChatMessage[]; options?: ChatOptions | null };
    result: string | StoppedAnswer;
  };
  /** What the server says about itself, as it answered: any JSON value. */
  ollama_version: { args: ModelRequest & { endpoint: string }; result: unknown };
  ollama_show: { args: ModelRequest & { endpoint: string; model: string }; result: unknown };
  ollama_ps: { args: ModelRequest & { endpoint: string }; result: unknown };
  /** True when a running request of this window was told to stop; false when none with that id runs. */
  ollama_cancel: { args: ModelRequest; result: boolean };

  // Snapshots of the data file, taken before destructive steps (see snapshots.ts).
  /** The new snapshot's record, or null when nothing is stored yet. */
  take_snapshot: { args: { reason: SnapshotReason }; result: unknown };
  list_snapshots: { args: Record<string, never>; result: unknown };
  /** The snapshot's document text. */
  read_snapshot: { args: { name: string }; result: string };
  /** The restored document's text. */
  restore_snapshot: { args: { name: string }; result: string };
  delete_snapshot: { args: { name: string }; result: null };
  // The data key: the recovery code and the start whose key was lost.
  data_key_state: { args: Record<string, never>; result: { state: DataKeyState; folder: string } };
  /** The stored key as 64 lowercase hex digits. */
  data_key_export: { args: Record<string, never>; result: string };
  /** `opened` is false when the key does not open the data file; nothing was changed then. */
  data_key_recover: { args: { key: string }; result: { opened: boolean } };
  data_file_move_aside: { args: Record<string, never>; result: { path: string } };
}

/**
 * What stands between the data file and its key: no file, a key that opens
 * it, no key stored, or a key that fails authentication.
 */
export type DataKeyState = 'no_file' | 'opens' | 'missing' | 'mismatch';

/** A download's progress, naming the request it belongs to. */
export type HostPullProgress = PullProgress & { readonly request_id?: string };

export interface HostEvents {
  'ollama-pull-progress': HostPullProgress;
}

export type CommandName = keyof HostCommands;
export type EventName = keyof HostEvents;

/** What the host's bridge reports to a listener. */
export interface HostEvent<E extends EventName> {
  readonly event: E;
  readonly payload: HostEvents[E];
}

/**
 * The object that the native host injects into the app's top frame. It keeps
 * the per-launch bridge token to itself; page code only sees these methods.
 */
export interface DesktopHost {
  invoke(command: string, args: object): Promise<unknown>;
  listen(event: string, handler: (event: { event: string; payload: unknown }) => void): () => void;
  /**
   * Posts a save as a request body to the app's own scheme, much cheaper than
   * a command for a large document; resolves with the host's answer object.
   * Only the app's own page has it.
   */
  readonly send?: (command: BodyCommand, body: string) => Promise<unknown>;
}

/** `save_data`: the body is the whole document text; `save_changes`: a change set. */
export type BodyCommand = 'save_data' | 'save_changes';

declare global {
  interface Window {
    readonly __nivraHost?: DesktopHost;
  }
}

/** A command failed; the message is the host's user-facing text. */
export class HostCommandError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'HostCommandError';
  }
}

/** The host the native side injected, or undefined in browser mode. */
export function injectedDesktopHost(): DesktopHost | undefined {
  return typeof window === 'undefined' ? undefined : window.__nivraHost;
}

/** The typed commands and events of one desktop host. */
export interface Bridge {
  invoke<K extends CommandName>(command: K, args: HostCommands[K]['args']): Promise<HostCommands[K]['result']>;
  /** Subscribes to a host event; the returned function ends the subscription. */
  listen<E extends EventName>(event: E, handler: (event: HostEvent<E>) => void): () => void;
}

/** Tests pass a fake host implementing part of the table. */
export function bridgeTo(host: DesktopHost): Bridge {
  return {
    async invoke(command, args) {
      try {
        return await host.invoke(command, args);
      } catch (error) {
        throw new HostCommandError(error instanceof Error ? error.message : String(error));
      }
    },
    listen(event, handler) {
      return host.listen(event, (raw) => {
        handler({ event, payload: raw.payload as never });
      });
    },
  };
}
