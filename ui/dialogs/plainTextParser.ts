// Plain text of the form "name: message", and the fallback for any other
// pasted text. Lines that are not name lines continue the message before
// them; without any name line, every line is a message of "Unknown".

import { idMaker } from '../document/ids';
import type { DialogSourceType } from '../document/types';
import { LineTally } from './importTally';
import { type DialogParser, type MessageDraft, type ParsedDialog, titleOr } from './dialogParser';
import { NAME_LINE_PATTERN } from './importPatterns';
import { forEachLine, someLine } from './lines';
import { ParticipantRoster, UNKNOWN_PARTICIPANT_NAME } from './participants';

const DETECTION_LINES = 80;

function parseNameLines(text: string, title: string, sourceType: Extract<DialogSourceType, 'plain_text' | 'manual_paste'>): ParsedDialog {
  const hasNameLines = someLine(text, (line) => NAME_LINE_PATTERN.test(line.trim()));
  const roster = new ParticipantRoster();
  const messages: MessageDraft[] = [];
  const tally = new LineTally();
  const nextId = idMaker('msg');
  const newMessage = (name: string, messageText: string, sourceLine: number) => {
    tally.messages++;
    messages.push({ id: nextId(), participantId: roster.ensure(name).id, text: messageText, sourceLine });
  };
  forEachLine(text, (rawLine, lineNumber) => {
    tally.lines++;
    const line = rawLine.trim();
    if (line === '') {
      tally.blankLines++;
      return;
    }
    const match = NAME_LINE_PATTERN.exec(line);
    const last = messages.at(-1);
    if (match !== null) {
      const [, name = '', messageText = ''] = match;
      newMessage(name.trim(), messageText.trim(), lineNumber);
    } else if (hasNameLines && last !== undefined) {
      last.text += `\n${line}`;
      tally.continuationLines++;
    } else {
      newMessage(UNKNOWN_PARTICIPANT_NAME, line, lineNumber);
    }
  });
  return { title, sourceType, parsedMessages: messages, participants: roster.participants, report: tally.report(sourceType) };
}

export const plainTextParser: DialogParser = {
  id: 'plain_text',
  name: 'Plain text / name: message',
  canParse: (text) => someLine(text, (line) => NAME_LINE_PATTERN.test(line), DETECTION_LINES),
  parse: (text, title) => parseNameLines(text, titleOr(title, 'Plain text dialog'), 'plain_text'),
};

/** Never asked whether it can parse: detection falls back to it. */
export const manualPasteParser: DialogParser = {
  id: 'manual_paste',
  name: 'Manual paste',
  canParse: () => true,
  parse: (text, title) => parseNameLines(text, titleOr(title, 'Pasted dialog'), 'manual_paste'),
};
