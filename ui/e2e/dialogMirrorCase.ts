// What the Dialog Mirror flows share in both browsers: the seeded documents,
// the long pasted dialog with hostile texts, and the scripted model answers.
import { readFileSync } from 'node:fs';
import { defaultAppData } from '../document/defaults';
import type { AppData, DialogImport, DialogReport, Settings } from '../document/types';
import type { Language } from '../i18n/detectLanguage';
import { importDialog } from '../dialogs/importDialog';
import { testdataPath } from '../dialogs/testing/testdata';
import type { ChatStep } from './fake-ollama';

export const WHATSAPP_EXPORT = testdataPath('whatsapp/pustur-example/ios_de-date_2024_chat.txt');
export const TELEGRAM_EXPORT = testdataPath('telegram/langchain/result.json');
export const FAILING_TELEGRAM_EXPORT = testdataPath('telegram/chat-miner/test_batch_export.json');

/** The import the screen must agree with, on the file's own bytes and default settings. */
export function expectedImport(path: string, title: string): DialogImport {
  return importDialog(readFileSync(path, 'utf8'), title, { deleteRawAfterAnalysis: true, redact: true });
}

export function documentWith(language: Language, settings: Partial<Settings> = {}, extra: Partial<AppData> = {}): string {
  const data = defaultAppData(new Date(), language);
  return JSON.stringify({ ...data, settings: { ...data.settings, language, ...settings }, ...extra });
}

/** Markup, a script and a right-to-left override: all must show as plain text. */
export const HOSTILE = '<img src=x onerror="window.__owned=1"><script>window.__owned=1</script> \u202Egnirts desrever';

/** 150 messages between Anna and Ben: two parts for the model. */
/** A WhatsApp export of 1,500 messages, longer than the paste field shows. */
export function longPastedExport(): string {
  return Array.from({ length: 1_500 }, (_, index) =>
    `15.01.23, ${String(10 + (index % 12))}:${String(index % 60).padStart(2, '0')} - ${index % 2 === 0 ? 'Anna' : 'Ben'}: message number ${String(index + 1)} of the evening`).join('\n');
}

export function longDialogText(): string {
  return Array.from({ length: 150 }, (_, index) => {
    const speaker = index % 2 === 0 ? 'Anna' : 'Ben';
    return `${speaker}: ${index === 4 ? HOSTILE : `message number ${String(index + 1)}`}`;
  }).join('\n');
}

function partAnswer(first: number, suggestion: string): string {
  return JSON.stringify({
    summary: `Part from ${String(first)}. ${HOSTILE}`,
    patterns: [{ title: `Pattern ${String(first)}`, hypothesis: 'Perhaps waiting.', confidence: 'medium', evidence: [first + 4] }],
    conflictCycles: [],
    needsAndBoundaries: [{ category: 'need', text: 'Rest', whose: 'user', confidence: 'low', evidence: [first + 5] }],
    repairMoments: [],
    closenessMoments: [],
    ruptureMoments: [],
    communicationNotes: [],
    openQuestions: ['What helps?'],
    selfMapItems: [{ category: 'value', text: suggestion, confidence: 'low' }],
  });
}

/** Two slow part answers, so the button can be read between them, then the summary merge. */
export function twoPartScript(delayMs: number): ChatStep[] {
  return [
    { content: partAnswer(1, 'Rest matters'), delayMs },
    { content: partAnswer(121, 'Quiet evenings'), delayMs },
    { content: `One merged summary. ${HOSTILE}`, delayMs: 200 },
  ];
}

/** A dialog emptied by the retention purge, with one report that kept its quotes. */
export function purgedDocument(language: Language): string {
  const dialog: DialogImport = {
    id: 'dialog_purged',
    title: 'Old chat',
    sourceType: 'whatsapp_txt',
    parsedMessages: [],
    participants: [
      { id: 'p_anna', displayName: 'Anna', anonymizedName: 'Person A', isUser: true },
      { id: 'p_ben', displayName: 'Ben', anonymizedName: 'Person B', isUser: false },
    ],
    createdAt: '2026-01-01T00:00:00.000Z',
    updatedAt: '2026-01-01T00:00:00.000Z',
    deleteRawAfterAnalysis: true,
    userParticipantId: 'p_anna',
    messagesPurgedAt: '2026-02-03T10:00:00.000Z',
  };
  const report: DialogReport = {
    id: 'report_purged',
    dialogImportId: 'dialog_purged',
    focus: ['conflict'],
    title: 'Dialog Mirror · Old chat',
    summary: 'Kept summary.',
    patterns: [{ id: 'pattern_1', title: 'Waiting', hypothesis: 'Maybe.', confidence: 'low', evidenceMessageIds: ['msg_7'] }],
    conflictCycles: [],
    needsAndBoundaries: [],
    repairMoments: [],
    closenessMoments: [],
    ruptureMoments: [],
    userCommunicationNotes: [],
    openQuestions: [],
    possibleSelfMapItems: [],
    createdAt: '2026-01-02T00:00:00.000Z',
    source: 'llm',
    evidenceQuotes: { msg_7: { messageId: 'msg_7', index: 7, participantId: 'p_ben', timestamp: '02.01.26 10:00', text: 'A kept quote' } },
  };
  return documentWith(language, {}, { dialogs: [dialog], dialogReports: [report] });
}
