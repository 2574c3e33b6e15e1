// The Ollama provider's road in browser mode: straight to the server's HTTP
// API after the local-endpoint check. The server's answers are read
// defensively; every failure becomes an Error with a user-facing text.

import { abortError } from '../common/abort';
import { failureMessage } from '../common/failure';
import { asArray, asObject } from '../model/answers';
import { checkLocalEndpoint } from '../model/endpoint';
import type { ChatMessage, GenerateOptions } from '../model/provider';
import type { InstalledModel, ModelTransport } from '../model/transport';

export const UNREACHABLE_MESSAGE =
  'Ollama is not reachable. Start the Ollama app; in the browser prototype also allow this page via OLLAMA_ORIGINS.';

const DEFAULT_TEMPERATURE = 0.4;
const DEFAULT_NUM_PREDICT = 900;

// The same limits as the desktop host's, so a hanging server cannot leave the
// status check or a reflection waiting forever.
const LIST_TIME_LIMIT_MS = 10_000;
const CHAT_TIME_LIMIT_MS = 600_000;

export function browserPullMessage(model: string): string {
  return `Run "ollama pull ${model}" in a terminal to download the model.`;
}

function isTimeout(error: unknown): boolean {
  return error instanceof DOMException && error.name === 'TimeoutError';
}

/** A signal that aborts with the caller's signal or when the time limit runs out. */
function limitedSignal(timeLimitMs: number, caller: AbortSignal | undefined): AbortSignal {
  const limit = AbortSignal.timeout(timeLimitMs);
  if (!caller) return limit;
  const controller = new AbortController();
  const follow = (source: AbortSignal) => {
    if (source.aborted) controller.abort(source.reason);
    else source.addEventListener('abort', () => { controller.abort(source.reason); }, { once: true });
  };
  follow(caller);
  follow(limit);
  return controller.signal;
}

class AnswerTooLarge extends Error {
  constructor(limit: number) {
    super(`Ollama request failed: the answer is larger than ${String(limit >> 20)} MiB.`);
  }
}

/** The body as text, refusing one beyond `limit` bytes before holding it all. */
async function readText(response: Response, limit: number | undefined): Promise<string> {
  if (limit === undefined || response.body === null) return response.text();
  const reader = response.body.getReader();
  const chunks: Uint8Array[] = [];
  let size = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    size += value.byteLength;
    if (size > limit) {
      await reader.cancel();
      throw new AnswerTooLarge(limit);
    }
    chunks.push(value);
  }
  const whole = new Uint8Array(size);
  let at = 0;
  for (const chunk of chunks) {
    whole.set(chunk, at);
    at += chunk.byteLength;
  }
  return new TextDecoder().decode(whole);
}

/**
 * Sends a request and reads its whole body (at most `sizeLimit` bytes when
 * given); network failures get the browser-mode text. Aborting the caller's
 * signal cancels the request, and the server sees the connection close.
 */
async function send(
  url: string,
  init: RequestInit,
  timeLimitMs: number,
  caller?: AbortSignal,
  sizeLimit?: number,
): Promise<{ response: Response; body: string }> {
  if (caller?.aborted) throw abortError();
  try {
    const response = await fetch(url, { ...init, signal: limitedSignal(timeLimitMs, caller) });
    return { response, body: await readText(response, sizeLimit) };
  } catch (error) {
    if (caller?.aborted) throw abortError();
    if (error instanceof AnswerTooLarge) throw error;
    throw new Error(isTimeout(error) ? 'Ollama did not answer in time.' : UNREACHABLE_MESSAGE, { cause: error });
  }
}

function parseAnswer(body: string): unknown {
  try {
    return JSON.parse(body);
  } catch (error) {
    throw new Error(`Unexpected answer from Ollama: ${failureMessage(error)}`, { cause: error });
  }
}

function installedModel(entry: unknown): InstalledModel {
  const { name, size } = asObject(entry);
  return {
    name: typeof name === 'string' ? name : '',
    size: typeof size === 'number' && Number.isSafeInteger(size) && size >= 0 ? size : 0,
  };
}

export async function listModelsOverHttp(endpoint: string, signal?: AbortSignal): Promise<InstalledModel[]> {
  const origin = checkLocalEndpoint(endpoint);
  const { response, body } = await send(`${origin}/api/tags`, { method: 'GET' }, LIST_TIME_LIMIT_MS, signal);
  if (!response.ok) throw new Error(`Ollama error ${response.status}`);
  return asArray(asObject(parseAnswer(body)).models).map(installedModel);
}

// What the server says about itself is small; a larger answer reads as unknown.
const ABOUT_SIZE_LIMIT = 2 << 20;

/** An answer about the server itself, as it came, within the list limits. */
async function aboutOverHttp(endpoint: string, path: string, init: RequestInit, signal?: AbortSignal): Promise<unknown> {
  const origin = checkLocalEndpoint(endpoint);
  const { response, body } = await send(`${origin}${path}`, init, LIST_TIME_LIMIT_MS, signal, ABOUT_SIZE_LIMIT);
  if (!response.ok) throw new Error(`Ollama error ${response.status}`);
  return parseAnswer(body);
}

const jsonPost = (body: object): RequestInit => ({
  method: 'POST',
  headers: { 'Content-Type': 'application/json' },
  body: JSON.stringify(body),
});

/** The body of a non-streamed chat request, in the server's option names. */
export function httpChatBody(model: string, messages: readonly ChatMessage[], options: GenerateOptions): object {
  const { temperature, maxTokens, contextTokens, jsonSchema } = options;
  return {
    model,
    messages: messages.map(({ role, content }) => ({ role, content })),
    stream: false,
    ...(jsonSchema !== undefined && { format: jsonSchema }),
    options: {
      temperature: temperature ?? DEFAULT_TEMPERATURE,
      num_predict: maxTokens ?? DEFAULT_NUM_PREDICT,
      ...(contextTokens !== undefined && contextTokens !== 0 && { num_ctx: contextTokens }),
    },
  };
}

export async function chatOverHttp(
  endpoint: string,
  model: string,
  messages: readonly ChatMessage[],
  options: GenerateOptions,
): Promise<string> {
  const origin = checkLocalEndpoint(endpoint);
  const { response, body } = await send(
    `${origin}/api/chat`,
    jsonPost(httpChatBody(model, messages, options)),
    CHAT_TIME_LIMIT_MS,
    options.signal,
  );
  if (!response.ok) throw new Error(`Ollama request failed: ${response.status} ${body}`);
  const content = asObject(asObject(parseAnswer(body)).message).content;
  return typeof content === 'string' ? content : '';
}

/** Straight to the server over HTTP; downloading is left to the terminal. */
export const httpTransport: ModelTransport = {
  kind: 'http',
  listModels: listModelsOverHttp,
  pull: (_endpoint, model) => Promise.reject(new Error(browserPullMessage(model))),
  chat: chatOverHttp,
  version: (endpoint, signal) => aboutOverHttp(endpoint, '/api/version', { method: 'GET' }, signal),
  show: (endpoint, model, signal) => aboutOverHttp(endpoint, '/api/show', jsonPost({ model }), signal),
  running: (endpoint, signal) => aboutOverHttp(endpoint, '/api/ps', { method: 'GET' }, signal),
};
