import { describe, expect, it } from 'vitest';
import { defaultSettings } from '../../document/defaults';
import { textsFor } from '../../i18n/languages';
import { HostCommandError } from '../../platform/host';
import { analyzeDialog } from './analyzeDialog';
import { INVALID_JSON_MESSAGE } from './analyzeWithModel';
import { dialogOf, partAnswer, ScriptedProvider, transportTo, type ScriptedAnswer } from './testing/fixtures';

const dialog = dialogOf(['I am sorry?', 'You never call', 'Thanks, I need rest']);
const OFFLINE = 'The local model could not produce a report, so this is the offline heuristic report.';

function settings(provider: string, language: 'en' | 'ru' | 'de' = 'en') {
  return { ...defaultSettings(), provider, language };
}

async function analyse(provider: string, script: readonly ScriptedAnswer[], language: 'en' | 'ru' | 'de' = 'en', analysed = dialog) {
  const model = new ScriptedProvider(script);
  const progress: number[][] = [];
  const report = await analyzeDialog(analysed, ['conflict'], settings(provider, language), transportTo(model), {
    onProgress: (done, total) => progress.push([done, total]),
  });
  return { report, model, progress };
}

describe('analyzeDialog', () => {
  it.each(['mock', 'cloud'])('builds the offline report without a notice or progress for the provider %j', async (provider) => {
    const { report, progress, model } = await analyse(provider, [partAnswer]);
    expect(model.calls).toHaveLength(0);
    expect(report.source).toBe('heuristic');
    expect(report.summary).toBe(textsFor('en').heuristic.summary({ messages: 3, percent: 67 }));
    expect(progress).toEqual([]);
  });

  it('returns the model report when the model answers', async () => {
    const { report, progress } = await analyse('ollama', [partAnswer]);
    expect(report).toMatchObject({ source: 'llm', summary: 'A part summary.' });
    expect(progress).toEqual([[0, 1], [1, 1]]);
  });

  it.each([
    ['an error raised in the page', new Error('Ollama is not reachable. Start the Ollama app.'), `${OFFLINE} Ollama is not reachable. Start the Ollama app.`],
    ['an answer without JSON', 'Plain prose.', `${OFFLINE} ${INVALID_JSON_MESSAGE}`],
    ['the desktop host\'s plain text', new HostCommandError('Ollama is not running.'), OFFLINE],
    // eslint-disable-next-line @typescript-eslint/only-throw-error -- a failure value that is no error object
    ['a failure that is no error', () => { throw 'odd'; }, OFFLINE],
  ])('falls back to the offline report with its notice on %s', async (_, failure, notice) => {
    const { report } = await analyse('ollama', [failure]);
    const summary = textsFor('en').heuristic.summary({ messages: 3, percent: 67 });
    expect(report.source).toBe('heuristic');
    expect(report.summary).toBe(`${summary}\n\n${notice}`);
    expect(report.ruptureMoments[0]?.messageIds).toEqual(['msg_2']);
  });

  it('falls back for a dialog without messages, naming why', async () => {
    const { report, model } = await analyse('ollama', [partAnswer], 'en', dialogOf([]));
    expect(report.summary.endsWith(`${OFFLINE} This dialog has no messages to analyse.`)).toBe(true);
    expect(model.calls).toHaveLength(0);
  });

  it.each(['ru', 'de'] as const)('writes the offline notice in %s', async (language) => {
    const { report } = await analyse('ollama', [new HostCommandError('down')], language);
    const texts = textsFor(language);
    expect(report.summary).toBe(`${texts.heuristic.summary({ messages: 3, percent: 67 })}\n\n${texts.engine.offlineReport({ error: '' }).trim()}`);
  });

  it('does not fall back when stopped through its signal', async () => {
    const controller = new AbortController();
    const model = new ScriptedProvider([() => { controller.abort(new Error('stopped')); return 'x'; }]);
    await expect(
      analyzeDialog(dialog, ['conflict'], settings('ollama'), transportTo(model), { signal: controller.signal }),
    ).rejects.toThrow('stopped');
  });
});
