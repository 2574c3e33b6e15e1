// What the stop and model-health flows share in both browsers: the seeded
// documents, the lines the health card must show for each state of the
// server, and the checks on what the server received and saw.
import { expect } from 'vitest';
import { defaultAppData } from '../document/defaults';
import type { AppData, DialogImport, ParsedMessage } from '../document/types';
import { textsFor, type Language } from '../i18n/languages';
import { formatBytes } from '../i18n/numbers';
import { neededTokens } from '../model/contextGuard';
import type { ChatMessage, GenerateOptions } from '../model/provider';
import type { FakeOllama, RecordedRequest } from './fake-ollama';

export const MODEL = 'llama3.2:3b';
/** What the stand-in server lists for MODEL: its size and quantization. */
const MODEL_SIZE = 2_019_393_189;
const MODEL_MEMORY = 3_394_470_912;

export function documentFor(language: Language, endpoint: string, extra: Partial<AppData> = {}, model = MODEL): AppData {
  const data = defaultAppData(new Date(), language);
  return { ...data, settings: { ...data.settings, language, provider: 'ollama', ollamaEndpoint: endpoint, ollamaModel: model }, ...extra };
}

/** The seventh session done and a summary written: the card offers to write it again. */
export function withSummary(data: AppData): AppData {
  return {
    ...data,
    completedSessions: { small_next_step: '2026-05-01T10:00:00.000Z' },
    routeSummary: { text: 'The summary as it was.', source: 'llm', createdAt: '2026-05-01T10:00:00.000Z' },
  };
}

/** A saved dialog of 121 messages between Anna and Ben: two parts for the model. */
export function twoPartDialog(): DialogImport {
  const participants = [
    { id: 'p_anna', displayName: 'Anna', anonymizedName: 'Person A' },
    { id: 'p_ben', displayName: 'Ben', anonymizedName: 'Person B' },
  ];
  const parsedMessages: ParsedMessage[] = Array.from({ length: 121 }, (_, index) => ({
    id: `msg_${String(index + 1)}`,
    participantId: participants[index % 2]?.id ?? '',
    text: `message number ${String(index + 1)}`,
    sourceLine: index + 1,
  }));
  // Imported now, so the retention purge at start leaves its messages.
  const now = new Date().toISOString();
  return {
    id: 'dialog_evenings',
    title: 'Evenings',
    sourceType: 'plain_text',
    parsedMessages,
    participants,
    createdAt: now,
    updatedAt: now,
    deleteRawAfterAnalysis: true,
    userParticipantId: 'p_anna',
  };
}

/** The first part answered at once; the second never, until the user stops it. */
export const FIRST_PART_ANSWER = JSON.stringify({
  summary: 'First part.', patterns: [], conflictCycles: [], needsAndBoundaries: [], repairMoments: [],
  closenessMoments: [], ruptureMoments: [], communicationNotes: [], openQuestions: [], selfMapItems: [],
});

/** A note of 1 MiB: far beyond what the model's context holds. */
export const HUGE_NOTE = 'I keep coming back to the same evening and what I did not say. '.repeat(17_000).slice(0, 1 << 20);

export type ServerState = 'down' | 'without the model' | 'model not loaded' | 'model loaded';

/** The health card's lines for a state of the server, in a language and a mode. */
export function healthLinesFor(language: Language, state: ServerState, mode: 'desktop' | 'browser', model = MODEL): string[] {
  const t = textsFor(language).health;
  if (state === 'down') {
    return [mode === 'desktop'
      ? 'Ollama is not running on this computer. Start the Ollama app and try again.'
      : 'Ollama is not reachable. Start the Ollama app; in the browser prototype also allow this page via OLLAMA_ORIGINS.'];
  }
  const server = t.serverVersion({ version: '0.12.6' });
  if (state === 'without the model') return [server, t.notInstalled({ model })];
  const locale = textsFor(language).locale;
  return [
    server,
    t.installed({ model, size: formatBytes(locale, MODEL_SIZE), quantization: 'Q4_K_M' }),
    state === 'model loaded' ? t.loaded({ model, memory: formatBytes(locale, MODEL_MEMORY) }) : t.notLoaded({ model }),
    t.context({ tokens: 131_072 }),
  ];
}

/** The health card's lines when the server's answers about itself are odd, huge or never come. */
export function unknownHealthLines(language: Language, model = MODEL): string[] {
  const t = textsFor(language).health;
  return [
    t.serverUp,
    t.installed({ model, size: formatBytes(textsFor(language).locale, MODEL_SIZE), quantization: t.unknown }),
    t.loadedUnknown({ model }),
    t.contextUnknown,
  ];
}

/**
 * How long after `since` the server saw the client of the `index`th request
 * to `path` go away: the stop closed the connection.
 */
export async function goneAfter(ollama: FakeOllama, path: string, index: number, since: number): Promise<number> {
  let gone: number | undefined;
  const pick = async () => (await ollama.requests()).filter((request) => request.path === path)[index]?.goneAt;
  await expect.poll(async () => (gone = await pick()), { timeout: 5000 }).toBeDefined();
  return (gone ?? Number.NaN) - since;
}

interface ChatBody {
  messages: ChatMessage[];
  format?: GenerateOptions['jsonSchema'];
  options: { num_predict: number; num_ctx?: number };
}

/**
 * What the server received for a reflection on the huge note: asked with a
 * context that holds the prompt and the answer budget, and only the note's
 * beginning. Returns how many characters of the note were sent.
 */
export function checkGuardedReflection(request: RecordedRequest | undefined): number {
  const body = JSON.parse(request?.body ?? '{}') as ChatBody;
  const numCtx = body.options.num_ctx ?? 0;
  expect(numCtx).toBeGreaterThan(8192);
  expect(numCtx).toBeLessThanOrEqual(32_768);
  const options = { maxTokens: body.options.num_predict, ...(body.format !== undefined && { jsonSchema: body.format }) };
  expect(neededTokens(body.messages, options)).toBeLessThanOrEqual(numCtx);
  const sent = /User writing:\n([\s\S]*)\n\nReturn:/.exec(body.messages[1]?.content ?? '')?.[1] ?? '';
  expect(HUGE_NOTE.startsWith(sent)).toBe(true);
  expect(sent.length).toBeLessThan(HUGE_NOTE.length);
  return sent.length;
}

/** Only the chats among the requests the server received. */
export const chatsAmong = (requests: RecordedRequest[]) => requests.filter((request) => request.path === '/api/chat');
