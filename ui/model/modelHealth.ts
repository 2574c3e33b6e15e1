// The local model's health as the settings page shows it: what the server
// says about itself (/api/version, /api/tags, /api/show, /api/ps), read
// defensively, turned into calm lines of text. An answer of the wrong shape,
// too large or too late reads as "unknown", never as an error.

import { failureMessage } from '../common/failure';
import { asArray, asObject } from './answers';
import { isModelInstalled } from './catalog';
import type { InstalledModel, ModelTransport } from './transport';

/** A short value the server names (a version, a quantisation), fit to show. */
const SHORT_VALUE = /^[\p{L}\p{N}._+-]{1,32}$/u;

function shortValue(value: unknown): string | undefined {
  return typeof value === 'string' && SHORT_VALUE.test(value) ? value : undefined;
}

function positiveCount(value: unknown): number | undefined {
  return typeof value === 'number' && Number.isSafeInteger(value) && value > 0 ? value : undefined;
}

/** The server's version from its /api/version answer. */
export function readVersion(answer: unknown): string | undefined {
  return shortValue(asObject(answer).version);
}

export interface ModelDetails {
  readonly quantization?: string;
  readonly contextLength?: number;
}

/**
 * The model's context length from its /api/show answer: the member
 * "{architecture}.context_length" of `model_info`, or, when the architecture
 * is not named, the only member ending in ".context_length".
 */
export function readContextLength(answer: unknown): number | undefined {
  const info = asObject(asObject(answer).model_info);
  const architecture = info['general.architecture'];
  if (typeof architecture === 'string') return positiveCount(info[`${architecture}.context_length`]);
  const lengths = Object.keys(info).filter((key) => key.endsWith('.context_length'));
  return lengths.length === 1 && lengths[0] !== undefined ? positiveCount(info[lengths[0]]) : undefined;
}

/** Quantisation and context length from a /api/show answer. */
export function readModelDetails(answer: unknown): ModelDetails {
  const quantization = shortValue(asObject(asObject(answer).details).quantization_level);
  const contextLength = readContextLength(answer);
  return {
    ...(quantization !== undefined && { quantization }),
    ...(contextLength !== undefined && { contextLength }),
  };
}

export type Residence =
  | { readonly loaded: true; readonly memory?: number }
  | { readonly loaded: false };

/** Whether `model` is loaded in memory by a /api/ps answer, and how much it holds; undefined when unknown. */
export function readResidence(answer: unknown, model: string): Residence | undefined {
  const { models } = asObject(answer);
  if (!Array.isArray(models)) return undefined;
  const entry = asArray(models)
    .map(asObject)
    .find((loaded) => [loaded.name, loaded.model].some((name) => typeof name === 'string' && isModelInstalled([name], model)));
  if (entry === undefined) return { loaded: false };
  const memory = positiveCount(entry.size);
  return { loaded: true, ...(memory !== undefined && { memory }) };
}

/** One request of the health check: under way, answered, or failed with the transport's text. */
export type Asked<T> =
  | { readonly state: 'asking' }
  | { readonly state: 'answered'; readonly value: T }
  | { readonly state: 'failed'; readonly message: string };

export interface HealthAnswers {
  readonly version: Asked<unknown>;
  readonly tags: Asked<readonly InstalledModel[]>;
  readonly show: Asked<unknown>;
  readonly running: Asked<unknown>;
}

export const ASKING: Asked<never> = { state: 'asking' };

export const NOTHING_ASKED: HealthAnswers = { version: ASKING, tags: ASKING, show: ASKING, running: ASKING };

/** The words of the health lines, in the interface language. */
export interface HealthTexts {
  readonly asking: string;
  readonly unknown: string;
  readonly serverVersion: (values: { version: string }) => string;
  readonly serverUp: string;
  readonly notInstalled: (values: { model: string }) => string;
  readonly installedUnknown: (values: { model: string }) => string;
  readonly installed: (values: { model: string; size: string; quantization: string }) => string;
  readonly loaded: (values: { model: string; memory: string }) => string;
  readonly notLoaded: (values: { model: string }) => string;
  readonly loadedUnknown: (values: { model: string }) => string;
  readonly context: (values: { tokens: number }) => string;
  readonly contextUnknown: string;
}

export type HealthLineKey = 'server' | 'model' | 'memory' | 'context';

export interface HealthLine {
  readonly key: HealthLineKey;
  /** `ok` for good news, `asking` while the answer is awaited, `plain` for the rest. */
  readonly tone: 'ok' | 'plain' | 'asking';
  readonly text: string;
}

export interface HealthContext {
  /** The tag asked about, as the lines name it. */
  readonly model: string;
  readonly texts: HealthTexts;
  /** Byte counts as the interface language writes them. */
  readonly formatSize: (bytes: number) => string;
}

function serverLine({ version, tags }: HealthAnswers, texts: HealthTexts): HealthLine {
  const readable = version.state === 'answered' ? readVersion(version.value) : undefined;
  if (readable !== undefined) return { key: 'server', tone: 'ok', text: texts.serverVersion({ version: readable }) };
  if (version.state === 'asking') return { key: 'server', tone: 'asking', text: texts.asking };
  if (version.state === 'answered' || tags.state === 'answered') return { key: 'server', tone: 'plain', text: texts.serverUp };
  if (tags.state === 'asking') return { key: 'server', tone: 'asking', text: texts.asking };
  // The server answered nothing: the list's failure says why and how to start it.
  return { key: 'server', tone: 'plain', text: tags.message };
}

/** True once the server has answered anything at all. */
function serverAnswered({ version, tags }: HealthAnswers): boolean {
  return version.state === 'answered' || tags.state === 'answered';
}

function installedEntry(tags: readonly InstalledModel[], model: string): InstalledModel | undefined {
  return tags.find((entry) => isModelInstalled([entry.name], model));
}

/** The health lines for these answers: the server, then the model, its memory and its context. */
export function healthLines(answers: HealthAnswers, { model, texts, formatSize }: HealthContext): HealthLine[] {
  const server = serverLine(answers, texts);
  if (!serverAnswered(answers)) return [server];
  const asking = (key: HealthLineKey): HealthLine => ({ key, tone: 'asking', text: texts.asking });
  const { tags, show, running } = answers;
  if (tags.state === 'asking') return [server, asking('model')];
  if (tags.state === 'failed') return [server, { key: 'model', tone: 'plain', text: texts.installedUnknown({ model }) }];
  const entry = installedEntry(tags.value, model);
  if (entry === undefined) return [server, { key: 'model', tone: 'plain', text: texts.notInstalled({ model }) }];

  const details = show.state === 'answered' ? readModelDetails(show.value) : {};
  const size = entry.size > 0 ? formatSize(entry.size) : texts.unknown;
  const installed: HealthLine = {
    key: 'model',
    tone: 'ok',
    text: texts.installed({ model, size, quantization: details.quantization ?? texts.unknown }),
  };
  const residence = running.state === 'answered' ? readResidence(running.value, model) : undefined;
  const memory: HealthLine =
    running.state === 'asking'
      ? asking('memory')
      : residence === undefined
        ? { key: 'memory', tone: 'plain', text: texts.loadedUnknown({ model }) }
        : residence.loaded
          ? {
              key: 'memory',
              tone: 'ok',
              text: texts.loaded({ model, memory: residence.memory === undefined ? texts.unknown : formatSize(residence.memory) }),
            }
          : { key: 'memory', tone: 'plain', text: texts.notLoaded({ model }) };
  const context: HealthLine =
    show.state === 'asking'
      ? asking('context')
      : details.contextLength === undefined
        ? { key: 'context', tone: 'plain', text: texts.contextUnknown }
        : { key: 'context', tone: 'plain', text: texts.context({ tokens: details.contextLength }) };
  return [server, show.state === 'asking' ? asking('model') : installed, memory, context];
}

/**
 * Asks the server the four questions at once and hands over each answer as
 * it comes, so a slow one holds up only its own line (for at most the
 * transport's time limit). Nothing is handed over once `signal` aborts.
 */
export function askHealth(
  transport: ModelTransport,
  endpoint: string,
  model: string,
  signal: AbortSignal,
  onAnswer: (change: Partial<HealthAnswers>) => void,
): void {
  const settle = <K extends keyof HealthAnswers>(key: K, request: Promise<HealthAnswers[K] extends Asked<infer T> ? T : never>) => {
    request.then(
      (value) => {
        if (!signal.aborted) onAnswer({ [key]: { state: 'answered', value } });
      },
      (failure: unknown) => {
        if (!signal.aborted) onAnswer({ [key]: { state: 'failed', message: failureMessage(failure) } });
      },
    );
  };
  settle('version', transport.version(endpoint, signal));
  settle('tags', transport.listModels(endpoint, signal));
  settle('show', transport.show(endpoint, model, signal));
  settle('running', transport.running(endpoint, signal));
}
