// The offline report: fixed, cautious texts, the lexicons and a few counts.
// Every finding cites real messages of the dialog, and the report is written
// in the interface language of the moment. It cannot fail.

import { runSteps, type Steps } from '../../common/pacing';
import { evidenceQuoteSteps } from '../../document/evidence';
import { makeId } from '../../document/ids';
import type { DialogFocus, DialogImport, DialogReport, ParsedMessage } from '../../document/types';
import { textsFor, type Language } from '../../i18n/languages';
import { makeLexiconScanner, type LexiconScanner } from './lexiconScanner';
import { CLOSENESS_WORDS, NEED_WORDS, REPAIR_WORDS, RUPTURE_WORDS } from './lexicons';

const QUESTION_LIMIT = 4;
const LEXICON_LIMIT = 5;
const FIRST_MESSAGES = 5;
const RHYTHM_EVIDENCE = 6;
const CYCLE_EVIDENCE = 8;
/** The reading of messages yields after about this many characters, or this many messages. */
const PIECE_CHARACTERS = 16_384;
const PIECE_MESSAGES = 1024;
/** Counting yields after this many messages. */
const COUNTED_PIECE = 4096;

type Selection = 'repair' | 'rupture' | 'closeness' | 'needs';

/** The lexicons in the order of the scanner's answer bits. */
const SELECTIONS: readonly Selection[] = ['repair', 'rupture', 'closeness', 'needs'];

let scanner: LexiconScanner | undefined;

/** Made at the first report, not when the page loads. */
function lexiconScanner(): LexiconScanner {
  scanner ??= makeLexiconScanner([REPAIR_WORDS, RUPTURE_WORDS, CLOSENESS_WORDS, NEED_WORDS]);
  return scanner;
}

type Selected = Record<Selection | 'questions', ParsedMessage[]>;

/** The one capital whose lower case is two characters ("i" and a combining dot). */
const CAPITAL_I_WITH_DOT = '\u0130';

/**
 * The text as the lexicons see it: in lower case. The lexicons ignore case
 * already, and every other letter's lower case matches the same entries as
 * the letter itself, so only a text with that capital needs a lower-cased
 * copy; the rest are read as they are, without a copy of each message.
 */
function lowerCaseForLexicons(text: string): string {
  return text.includes(CAPITAL_I_WITH_DOT) ? text.toLowerCase() : text;
}

/** The first messages with a question mark and the first of each lexicon, in message order. */
function* selectMessages(messages: readonly ParsedMessage[]): Steps<Selected> {
  const selected: Selected = { questions: [], repair: [], rupture: [], closeness: [], needs: [] };
  const scan = lexiconScanner();
  let read = 0;
  let readMessages = 0;
  for (const message of messages) {
    let wanted = 0;
    SELECTIONS.forEach((name, bit) => {
      if (selected[name].length < LEXICON_LIMIT) wanted |= 1 << bit;
    });
    const questionsFull = selected.questions.length === QUESTION_LIMIT;
    if (questionsFull && wanted === 0) break;
    if (!questionsFull && message.text.includes('?')) selected.questions.push(message);
    if (wanted !== 0) {
      const hits = scan(lowerCaseForLexicons(message.text), wanted);
      if (hits !== 0) {
        SELECTIONS.forEach((name, bit) => {
          if ((hits & (1 << bit)) !== 0) selected[name].push(message);
        });
      }
    }
    read += message.text.length;
    readMessages++;
    if (read >= PIECE_CHARACTERS || readMessages >= PIECE_MESSAGES) {
      read = 0;
      readMessages = 0;
      yield;
    }
  }
  // The next pass starts a piece of its own.
  yield;
  return selected;
}

/** Rounded to the nearest whole number, halves up; 0 for nothing to divide. */
function roundedRatio(numerator: number, denominator: number): number {
  return denominator === 0 ? 0 : Math.round(numerator / denominator);
}

interface Counts {
  readonly share: number;
  readonly mine: number;
  readonly theirs: number;
}

/** The user's share of the messages and both sides' mean text lengths. */
function* countMessages(dialog: Pick<DialogImport, 'parsedMessages' | 'userParticipantId'>): Steps<Counts> {
  const user = dialog.userParticipantId;
  const all = dialog.parsedMessages;
  let mineCount = 0;
  let mineLength = 0;
  let theirLength = 0;
  for (let index = 0; index < all.length; index++) {
    const message = all[index] as ParsedMessage;
    if (user === undefined || user === '' || message.participantId === user) {
      mineCount++;
      mineLength += message.text.length;
    } else {
      theirLength += message.text.length;
    }
    if ((index + 1) % COUNTED_PIECE === 0) yield;
  }
  yield;
  return {
    share: roundedRatio(mineCount * 100, all.length),
    mine: roundedRatio(mineLength, mineCount),
    theirs: roundedRatio(theirLength, all.length - mineCount),
  };
}

function idsOf(messages: readonly ParsedMessage[]): string[] {
  return messages.map((message) => message.id);
}

type ReportedDialog = Pick<DialogImport, 'id' | 'title' | 'parsedMessages' | 'userParticipantId'>;

/** The offline report of a dialog, as steps that yield while the messages are read. */
export function* heuristicReportSteps(dialog: ReportedDialog, focus: readonly DialogFocus[], language: Language): Steps<DialogReport> {
  const texts = textsFor(language).heuristic;
  const all = dialog.parsedMessages;
  const { questions, repair, rupture, closeness, needs } = yield* selectMessages(all);
  const counts = yield* countMessages(dialog);
  const loop = rupture.length > 0 ? rupture : questions.length > 0 ? questions : all.slice(0, FIRST_MESSAGES);
  const loopIds = idsOf(loop);
  const reportId = makeId('report');
  const moment = (title: string, description: string, messages: readonly ParsedMessage[]) =>
    messages.length === 0 ? [] : [{ id: makeId('moment'), title, description, messageIds: idsOf(messages) }];

  const report = {
    id: reportId,
    dialogImportId: dialog.id,
    focus: [...focus],
    title: texts.title({ title: dialog.title }),
    summary: texts.summary({ messages: all.length, percent: counts.share }),
    patterns: [
      {
        id: makeId('pattern'),
        title: texts.loopTitle,
        hypothesis: texts.loopHypothesis,
        confidence: loop.length > 2 ? ('medium' as const) : ('low' as const),
        evidenceMessageIds: loopIds,
      },
      {
        id: makeId('pattern'),
        title: texts.rhythmTitle,
        hypothesis: texts.rhythmHypothesis({ mine: counts.mine, theirs: counts.theirs }),
        confidence: 'low' as const,
        evidenceMessageIds: idsOf(all.slice(0, RHYTHM_EVIDENCE)),
      },
    ],
    conflictCycles: [
      {
        id: makeId('cycle'),
        title: texts.cycleTitle,
        steps: [...texts.cycleSteps],
        possibleTrigger: texts.cycleTrigger,
        possibleProtectiveStrategies: [...texts.cycleStrategies],
        evidenceMessageIds: [...new Set(idsOf([...rupture, ...repair, ...questions]))].slice(0, CYCLE_EVIDENCE),
      },
    ],
    needsAndBoundaries: [
      {
        id: makeId('need'),
        category: 'need' as const,
        text: texts.needAcknowledgment,
        whose: 'user' as const,
        confidence: 'low' as const,
        evidenceMessageIds: needs.length > 0 ? idsOf(needs) : loopIds,
      },
      {
        id: makeId('need'),
        category: 'boundary' as const,
        text: texts.boundaryTiming,
        whose: 'both' as const,
        confidence: 'low' as const,
        evidenceMessageIds: loopIds,
      },
    ],
    repairMoments: moment(texts.repairTitle, texts.repairText, repair),
    closenessMoments: moment(texts.closenessTitle, texts.closenessText, closeness),
    ruptureMoments: moment(texts.ruptureTitle, texts.ruptureText, rupture),
    userCommunicationNotes: [...texts.notes],
    openQuestions: [...texts.questions],
    possibleSelfMapItems: [
      { category: 'pattern' as const, text: texts.selfMapPattern, confidence: 'low' as const, sourceReportId: reportId },
      { category: 'open_question' as const, text: texts.selfMapQuestion, confidence: 'medium' as const, sourceReportId: reportId },
      ...(needs.length > 0
        ? [{ category: 'value' as const, text: texts.selfMapValue, confidence: 'low' as const, sourceReportId: reportId }]
        : []),
    ],
    createdAt: new Date().toISOString(),
    source: 'heuristic' as const,
  };
  return { ...report, evidenceQuotes: yield* evidenceQuoteSteps(report, dialog) };
}

export function buildHeuristicReport(dialog: ReportedDialog, focus: readonly DialogFocus[], language: Language): DialogReport {
  return runSteps(heuristicReportSteps(dialog, focus, language));
}
