import { describe, expect, it } from 'vitest';
import { textsFor } from '../i18n/languages';
import type { PullProgress } from './transport';
import { checkModel, downloadModel, nextModelStatus, type ModelStatus, type ModelStatusEvent } from './modelStatus';
import { modelStatusView } from './modelStatusView';

const ENGLISH_STATUS_TEXTS = textsFor('en').modelStatus;

const progress = (status: string, completed: number | null, total: number | null): PullProgress => ({
  model: 'm',
  status,
  completed,
  total,
});

describe('model status transitions', () => {
  const idle: ModelStatus = { kind: 'idle' };
  const checking: ModelStatus = { kind: 'checking' };
  const missing: ModelStatus = { kind: 'missing' };
  const pulling: ModelStatus = { kind: 'pulling' };
  const offline: ModelStatus = { kind: 'offline', message: 'down' };
  const step = progress('downloading', 1, 2);
  const tallied = { layers: new Map([['', { completed: 1, total: 2 }]]), percent: 50 };

  it.each<[string, ModelStatus, ModelStatusEvent, ModelStatus]>([
    ['a check from idle', idle, { type: 'check' }, checking],
    ['a new check after a failure', offline, { type: 'check' }, checking],
    ['a new check after an error', { kind: 'error', message: 'x' }, { type: 'check' }, checking],
    ['no second check while checking', checking, { type: 'check' }, checking],
    ['no check while pulling', pulling, { type: 'check' }, pulling],
    ['an installed model found', checking, { type: 'listed', installed: true }, { kind: 'installed' }],
    ['a missing model found', checking, { type: 'listed', installed: false }, missing],
    ['a failed listing', checking, { type: 'listFailed', message: 'down' }, offline],
    ['a late listing ignored', idle, { type: 'listed', installed: true }, idle],
    ['a download of a missing model', missing, { type: 'pull' }, pulling],
    ['no download of an installed model', { kind: 'installed' }, { type: 'pull' }, { kind: 'installed' }],
    ['progress while pulling', pulling, { type: 'progress', progress: step }, { kind: 'pulling', progress: step, tally: tallied }],
    ['a stopped download', { kind: 'pulling', progress: step, tally: tallied }, { type: 'pullStopped' }, { kind: 'stopped', tally: tallied }],
    ['a download started again goes on from its tally', { kind: 'stopped', tally: tallied }, { type: 'pull' }, { kind: 'pulling', tally: tallied }],
    ['no stop outside a download', missing, { type: 'pullStopped' }, missing],
    ['progress outside a download ignored', missing, { type: 'progress', progress: step }, missing],
    ['a finished download', { kind: 'pulling', progress: step }, { type: 'pulled' }, { kind: 'installed' }],
    ['a failed download', pulling, { type: 'pullFailed', message: 'disk full' }, { kind: 'error', message: 'disk full' }],
  ])('%s', (_name, from, event, to) => {
    expect(nextModelStatus(from, event)).toEqual(to);
  });

  it('runs a check and a download through their states', async () => {
    const events: ModelStatusEvent[] = [];
    let status: ModelStatus = { kind: 'idle' };
    const dispatch = (event: ModelStatusEvent) => {
      events.push(event);
      status = nextModelStatus(status, event);
    };
    await checkModel({ listModels: () => Promise.resolve([{ name: 'tiny:latest', size: 1 }]), pull: () => Promise.resolve() }, 'nemo', dispatch);
    expect(status).toEqual({ kind: 'missing' });
    await downloadModel(
      {
        listModels: () => Promise.resolve([]),
        pull: (onProgress) => {
          onProgress(step);
          return Promise.resolve();
        },
      },
      dispatch,
    );
    expect(status).toEqual({ kind: 'installed' });
    expect(events.map((event) => event.type)).toEqual(['check', 'listed', 'pull', 'progress', 'pulled']);
  });

  it.each([
    ['an error object', new Error('Ollama error 500'), 'Ollama error 500'],
    ['a plain text from the host', 'The Ollama endpoint has no host.', 'The Ollama endpoint has no host.'],
  ])('shows the message of %s when listing fails', async (_name, failure, message) => {
    let status: ModelStatus = { kind: 'idle' };
    // The host rejects with plain text, not Error objects.
    // eslint-disable-next-line @typescript-eslint/prefer-promise-reject-errors
    await checkModel({ listModels: () => Promise.reject(failure), pull: () => Promise.resolve() }, 'm', (event) => {
      status = nextModelStatus(status, event);
    });
    expect(status).toEqual({ kind: 'offline', message });
  });
});

describe('model status view', () => {
  const view = (status: ModelStatus, desktop = true, model = 'nemo') =>
    modelStatusView(status, { model, desktop, texts: ENGLISH_STATUS_TEXTS });

  it('disables the check while busy or without a tag', () => {
    expect(view({ kind: 'idle' })).toEqual({ checkLabel: 'Check model', checkDisabled: false });
    expect(view({ kind: 'checking' })).toEqual({ checkLabel: 'Checking…', checkDisabled: true });
    expect(view({ kind: 'pulling' }).checkDisabled).toBe(true);
    expect(view({ kind: 'installed' }, true, '').checkDisabled).toBe(true);
    expect(view({ kind: 'idle' }, true, '  ').checkDisabled).toBe(true);
  });

  it.each<[string, ModelStatus, boolean, object]>([
    ['installed', { kind: 'installed' }, true, { line: { tone: 'ok', text: '✓ Ollama is running and nemo is installed.' } }],
    [
      'missing with the host',
      { kind: 'missing' },
      true,
      { downloadLabel: 'Download nemo', line: { tone: 'plain', text: 'Ollama is running, but nemo is not installed yet.' } },
    ],
    [
      'missing without the host',
      { kind: 'missing' },
      false,
      { line: { tone: 'plain', text: 'Ollama is running, but nemo is not installed yet. Run “ollama pull nemo” in a terminal.' } },
    ],
    ['offline', { kind: 'offline', message: 'Ollama is not reachable.' }, true, { line: { tone: 'error', text: 'Ollama is not reachable.' } }],
    ['a failed download', { kind: 'error', message: 'Download failed: x' }, true, { line: { tone: 'error', text: 'Download failed: x' } }],
  ])('shows %s', (_name, status, desktop, expected) => {
    expect(view(status, desktop)).toEqual({ checkLabel: 'Check model', checkDisabled: false, ...expected });
  });

  it('keeps a tag that carries direction marks from turning the rest of each line around', () => {
    const tag = 'nemo\u202E:7b';
    const named = `\u2068${tag}\u2069`;
    expect(view({ kind: 'missing' }, true, tag)).toMatchObject({
      downloadLabel: `Download ${named}`,
      line: { text: `Ollama is running, but ${named} is not installed yet.` },
    });
    expect(view({ kind: 'pulling' }, true, tag).progress?.label).toBe(`Downloading ${named}`);
  });

  it.each<[string, PullProgress | undefined, number | undefined, string]>([
    ['before any progress', undefined, undefined, 'Starting download…'],
    ['a step without sizes', progress('pulling manifest', null, null), undefined, 'pulling manifest'],
    ['a zero total', progress('downloading', 10, 0), undefined, 'downloading'],
    ['no completed count', progress('downloading', null, 1000), undefined, 'downloading'],
    ['almost done', progress('downloading', 999, 1000), 100, 'downloading · 100%'],
    ['half way', progress('downloading', 500, 1000), 50, 'downloading · 50%'],
  ])('shows the download %s', (_name, step, percent, caption) => {
    const status: ModelStatus = step ? { kind: 'pulling', progress: step } : { kind: 'pulling' };
    expect(view(status).progress).toEqual({ percent, label: 'Downloading nemo', caption });
  });
});
