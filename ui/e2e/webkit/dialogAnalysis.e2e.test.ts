// A ten-part dialog analysis in the desktop window: the page's analysis and
// Ollama provider, loaded into the real window, go through the host's
// `ollama_chat` to the fake Ollama server; every request is checked.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { DialogReport } from '../../document/types';
import { modelProbeScript } from '../chromium/modelProbe/build';
import { chatScript, checkReport, checkRequests, MODEL, tenPartDialog, withoutAnonymisedNames, type AnalysisOutcome } from '../dialogAnalysisCase';
import { FakeOllama } from '../fake-ollama';
import { NivraSession } from './webdriver';

let session: NivraSession;
let ollama: FakeOllama;

beforeAll(async () => {
  const script = await modelProbeScript();
  ollama = await FakeOllama.start();
  session = await NivraSession.start();
  await session.waitFor('.app-shell');
  await session.execute(script);
  await session.setScriptTimeout(60_000);
});

afterAll(async () => {
  await session.close();
  await ollama.close();
});

// Runs in the window: one analysis with the probe, reporting the report or the error text.
const analyseInWindow = `
  const [dialog, settings, done] = arguments;
  const progress = [];
  const probe = window.modelProbe;
  const transport = probe.hostTransport(probe.bridgeTo(probe.injectedDesktopHost()));
  probe.analyzeDialog(dialog, ['conflict', 'repair'], settings, transport, {
    onProgress: (finished, total) => progress.push([finished, total]),
  }).then(
    (report) => done({ report, progress }),
    (error) => done({ progress, error: error instanceof Error ? error.message : String(error) }));`;

async function analyse(language: string, dialog = tenPartDialog()): Promise<AnalysisOutcome> {
  const settings = { provider: 'ollama', ollamaEndpoint: ollama.endpoint, ollamaModel: MODEL, language };
  return (await session.executeAsync(analyseInWindow, dialog, settings)) as AnalysisOutcome;
}

describe('dialog analysis in the window (host commands)', () => {
  it('analyses ten parts through ollama_chat with anonymised names and byte-exact prompts', async () => {
    expect(await session.execute('return window.__nivraHost !== undefined && window.modelProbe !== undefined;')).toBe(true);
    await ollama.forgetRequests();
    await ollama.scriptChats(chatScript());
    const { report, progress, error } = await analyse('de');
    expect(error).toBeUndefined();
    checkReport(report as DialogReport, progress);
    checkRequests(await ollama.requests(), tenPartDialog());
  });

  it('sends the same prompts for a dialog without anonymised names, never a display name', async () => {
    await ollama.forgetRequests();
    await ollama.scriptChats(chatScript());
    const dialog = withoutAnonymisedNames(tenPartDialog());
    const { report, progress, error } = await analyse('de', dialog);
    expect(error).toBeUndefined();
    checkReport(report as DialogReport, progress);
    checkRequests(await ollama.requests(), dialog);
  });

  it('falls back to the offline report without repeating the host\'s text when the first part fails', async () => {
    await ollama.forgetRequests();
    await ollama.scriptChats([{ status: 500, body: 'boom' }]);
    const { report } = await analyse('en');
    expect(report?.source).toBe('heuristic');
    expect(report?.summary.endsWith('\n\nThe local model could not produce a report, so this is the offline heuristic report.')).toBe(true);
    expect(await ollama.requests()).toHaveLength(1);
  });
});
