// A ten-part dialog analysis in browser mode: the page's own HTTP provider in
// headless Chromium against the fake Ollama server, every request checked.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { DialogReport } from '../../document/types';
import { chatScript, checkReport, checkRequests, MODEL, tenPartDialog, type AnalysisOutcome } from '../dialogAnalysisCase';
import type { FakeOllama } from '../fake-ollama';
import { openModelProbe, type ProbeSession } from './modelProbe/session';

let probe: ProbeSession;
let server: FakeOllama;
let page: Page;

beforeAll(async () => {
  probe = await openModelProbe();
  ({ page, server } = probe);
});

afterAll(async () => {
  await probe.close();
});

function analyseInPage(provider: string, language: string): Promise<AnalysisOutcome> {
  const settings = { provider, ollamaEndpoint: server.endpoint, ollamaModel: MODEL, language };
  return page.evaluate(
    async ({ dialog, settings }) => {
      const progress: number[][] = [];
      const probe = window.modelProbe;
      if (!probe) return { progress, error: 'probe not loaded' };
      try {
        const report = await probe.analyzeDialog(dialog, ['conflict', 'repair'], settings as never, probe.httpTransport, {
          onProgress: (done, total) => progress.push([done, total]),
        });
        return { report, progress };
      } catch (error) {
        return { progress, error: error instanceof Error ? error.message : String(error) };
      }
    },
    { dialog: tenPartDialog(), settings },
  );
}

describe('dialog analysis in Chromium (browser mode)', () => {
  it('analyses ten parts over HTTP with anonymised names and byte-exact prompts', async () => {
    await server.forgetRequests();
    await server.scriptChats(chatScript());
    const { report, progress, error } = await analyseInPage('ollama', 'de');
    expect(error).toBeUndefined();
    checkReport(report as DialogReport, progress);
    checkRequests(await server.requests(), tenPartDialog());
  });

  it('falls back to the offline report with the provider\'s reason when the first part fails', async () => {
    await server.forgetRequests();
    await server.scriptChats([{ status: 404, body: '{"error":"model not found"}' }]);
    const { report, progress } = await analyseInPage('ollama', 'en');
    expect(report?.source).toBe('heuristic');
    expect(report?.summary.endsWith(
      '\n\nThe local model could not produce a report, so this is the offline heuristic report. Ollama request failed: 404 {"error":"model not found"}',
    )).toBe(true);
    expect(progress).toEqual([[0, 10]]);
    expect(await server.requests()).toHaveLength(1);
  });
});
